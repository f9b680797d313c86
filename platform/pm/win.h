// The window manager of the host platform (Win*): windows, message queues, painting and
// presentation parameters. A window's procedure runs only on the thread that created it; any
// thread may draw into, invalidate and update any window without waiting for its owner.
//
// Calls a thread that does not own the window may make. None of them waits for the owner
// thread; where the owner must hear of a change, the change is made at once and the message
// that tells of it is posted to the owner (it is sent at once when the caller is the owner):
//   WinGetPS, WinReleasePS and drawing; WinInvalidateRect, WinUpdateWindow (the owner paints);
//   WinSetWindowPos, WinShowWindow (WM_SIZE, WM_MOVE, WM_SHOW posted);
//   WinEnableWindow (WM_ENABLE posted); WinSetFocus (WM_SETFOCUS posted);
//   WinSetPresParam (WM_PRESPARAMCHANGED posted); WinSetWindowText, the window words;
//   WinPostMsg, WinPostQueueMsg; and every query (WinQueryWindowPos, WinQueryWindowText, ...).
// WinSendMsg to another thread's window waits for its reply by definition. Only the owner may
// WinDestroyWindow a window (PMERR_NOT_OWNER otherwise).
//
// A call that fails leaves a PMERR_* error number for WinGetLastError on the calling thread, and
// PMSHELL_TRACE=pm traces it on standard error (see trace.h).
#pragma once

#include <string>
#include <vector>

#include "keyboard_codes.h"
#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

using PFNWP = MRESULT (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

struct QMSG {
  HWND hwnd;
  ULONG msg = 0;
  MPARAM mp1 = 0;
  MPARAM mp2 = 0;
  ULONG time = 0;
  POINTL ptl;
};

// Position and size of a window, relative to its parent.
struct SWP {
  ULONG fl = 0;
  LONG cy = 0;
  LONG cx = 0;
  LONG y = 0;
  LONG x = 0;
  HWND hwndInsertBehind;
  HWND hwnd;
};

// Special window handles.
inline constexpr HWND HWND_DESKTOP{1};
inline constexpr HWND HWND_OBJECT{2};
inline constexpr HWND HWND_TOP{3};
inline constexpr HWND HWND_BOTTOM{4};

// Window classes are names; the platform's predefined classes are small numbers in the pointer.
inline const char* WinClassFromNumber(std::uintptr_t number) {
  return reinterpret_cast<const char*>(number);
}
inline const char* const WC_FRAME = WinClassFromNumber(0xFFFF0001);
inline const char* const WC_BUTTON = WinClassFromNumber(0xFFFF0003);
inline const char* const WC_STATIC = WinClassFromNumber(0xFFFF0005);
inline const char* const WC_ENTRYFIELD = WinClassFromNumber(0xFFFF0006);

// Window styles.
inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;

// Messages.
inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_ENABLE = 0x0004;
inline constexpr ULONG WM_SHOW = 0x0005;
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007;
inline constexpr ULONG WM_ACTIVATE = 0x000D;
inline constexpr ULONG WM_SETFOCUS = 0x000F;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_PRESPARAMCHANGED = 0x005E;
inline constexpr ULONG WM_MOUSEMOVE = 0x0070;
inline constexpr ULONG WM_BUTTON1DOWN = 0x0071;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
inline constexpr ULONG WM_BUTTON2DOWN = 0x0074;
inline constexpr ULONG WM_BUTTON2UP = 0x0075;
inline constexpr ULONG WM_BUTTON2DBLCLK = 0x0076;
inline constexpr ULONG WM_CHAR = 0x007A;
inline constexpr ULONG WM_CONTEXTMENU = 0x0093;
inline constexpr ULONG WM_BUTTON1CLICK = 0x0413;
inline constexpr ULONG WM_BUTTON2CLICK = 0x0416;
inline constexpr ULONG WM_USER = 0x1000;

// Mouse messages carry the pointer position in window pels: mp1 = MPFROM2SHORT(x, y).

// WM_CLOSE: the default procedure destroys a top-level window (and its children) and ends
// nothing else; it never posts WM_QUIT. A window whose closing ends the program (pmshell's pad)
// posts WM_QUIT from its own procedure.
//
// The focus window receives the keys. A button 1 press gives the focus to the window under the
// pointer unless that window (or one it lies in) is disabled; WinSetFocus gives it to any
// enabled window. When a top-level window loses the display's keyboard (another program's
// window took it), its focus window loses the focus and gets it back with the keyboard.
// WM_CHAR goes to the focus window (and up its owner chain while nobody takes it: a window
// procedure that returns FALSE, as the default procedure does, passes the key to its owner, or
// to its parent when it has no owner; a WM_CHAR sent with WinSendMsg goes to one window only):
// mp1 = MPFROM2SHORT(KC_* flags, repeat count 1); mp2 = MPFROMCHAR(utf8, vk): the character as
// UTF-8, up to four bytes with the first in the lowest byte (0 when none), and the virtual key
// (VK_*, 0 when none). A window procedure returns TRUE when it used the key.
// WM_SETFOCUS: mp1 = the other window (the one gaining focus when this one loses it, and the
// other way round), mp2 = TRUE when this window gains the focus, FALSE when it loses it.
// The KC_* flags, VK_* keys and MPFROMCHAR are in keyboard_codes.h.

// WinSetWindowPos flags.
inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;

// WinQueryWindow.
inline constexpr LONG QW_NEXT = 0;
inline constexpr LONG QW_PREV = 1;
inline constexpr LONG QW_TOP = 2;
inline constexpr LONG QW_BOTTOM = 3;
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;

// WinQuerySysValue.
inline constexpr LONG SV_DBLCLKTIME = 2;
inline constexpr LONG SV_CXSCREEN = 20;
inline constexpr LONG SV_CYSCREEN = 21;
// How far the pointer may go from where a button went down, in x and in y, and still be where
// it was: a release within it is a click, and a held button drags only once past it.
inline constexpr LONG SV_CXMOTIONSTART = 22;
inline constexpr LONG SV_CYMOTIONSTART = 23;

// Presentation parameters. The colours are 4-byte 0x00RRGGBB values.
inline constexpr ULONG PP_FOREGROUNDCOLOR = 1;
inline constexpr ULONG PP_BACKGROUNDCOLOR = 3;
inline constexpr ULONG PP_FONTNAMESIZE = 15;

// Window words. QWL_STYLE answers the window's style (WS_* and the class's own bits).
inline constexpr LONG QWL_USER = 0;
inline constexpr LONG QWL_STYLE = -2;

HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
// Takes the first queued message for hwndFilter or a window inside it (every window when null)
// with an id from msgFirst to msgLast (both 0: any; msgFirst > msgLast: any outside the range
// between them); the others stay queued in order. FALSE when that message is WM_QUIT.
BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast);
MRESULT WinDispatchMsg(HAB hab, const QMSG* pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
HMQ WinQueryWindowQueue(HWND hwnd);  // the queue of the thread that owns the window

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);

// A window whose parent is HWND_DESKTOP is a top-level window with a surface of its own.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);  // WM_DESTROY to the window and all its children
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
// The name of the window's class, as much as fits in cchMax - 1 bytes and a zero; returns the
// bytes copied. Predefined classes are named "#" and their number ("#3" for WC_BUTTON).
LONG WinQueryClassName(HWND hwnd, LONG cchMax, char* pch);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
ULONG WinQueryWindowUShortId(HWND hwnd);  // the window's id
BOOL WinIsWindow(HAB hab, HWND hwnd);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp);
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* p);
void* WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwnd);
HWND WinQueryFocus(HWND hwndDesktop);
HAB WinQueryAnchorBlock(HWND hwnd);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
// The calling thread's last error (PMERR_*, 0 when none), cleared by asking.
ERRORID WinGetLastError(HAB hab);

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinUpdateWindow(HWND hwnd);
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint);
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, const void* pbParam);
// The presentation parameter's bytes, or 0 when the window has none of that id.
ULONG WinQueryPresParam(HWND hwnd, ULONG id, ULONG cbBuf, void* pbBuf);

// ---- Hosting (not OS/2 calls) --------------------------------------------------------------

namespace pmhost {

enum class DisplayKind { kHeadless, kX11, kWayland };

// The release of the host platform, as "major.minor".
const char* PlatformVersion();

// Adds one of the platform's predefined classes (WC_STATIC, WC_BUTTON, ...): the parts above the
// window manager that implement them call it while the library loads.
bool AddSystemClass(PCSZ pszClass, PFNWP proc, ULONG style, ULONG cbWindowData);

// Chooses the display before the first window: x11 when `kind` asks for it and the server in
// $DISPLAY answers, wayland when `kind` asks for it and the compositor in $WAYLAND_DISPLAY
// offers the layer shell, else headless. Returns the display in force; *error says why the one
// asked for failed. Called again once every top-level window is gone, it ends the previous
// display (closing its connection) and starts the one asked for.
DisplayKind StartDisplay(DisplayKind kind, std::string* error);

// Top-level window kinds: the LaunchPad and its drawer are undecorated and stay above other
// windows (on Wayland, layer surfaces); everything else is an ordinary decorated window.
void SetTopLevelUndecorated(HWND topLevel, bool undecorated);
// Whether a top-level window stays above ordinary windows (an undecorated one starts so).
void SetTopLevelAbove(HWND topLevel, bool above);

// A PNG of one top-level window, or of several laid out as on the screen when more are given.
bool WriteSnapshot(const HWND* topLevels, int count, const char* pngPath, std::string* error);

// The clipboard's text: the X clipboard (CLIPBOARD selection) on the x11 display, a text kept in
// the process on the headless one. Setting it claims the clipboard; the query returns what the
// clipboard holds now, as UTF-8 (empty when it holds no text).
bool SetClipboardText(const std::string& utf8);
std::string QueryClipboardText();

// The monitors' areas in desktop pels, the primary one first (one as large as the screen when
// the display has no monitors of its own).
std::vector<RECTL> QueryMonitors();

// Returns once the display shows everything drawn so far (at once on the headless display).
void SettleDisplay();

// Runs the messages waiting for the calling thread's windows, and their paints, then returns.
void ProcessPendingMessages();

}  // namespace pmhost

PMHOST_API_END
