// The platform's controls and dialogs: static texts and group boxes, push buttons, check boxes,
// entry fields and the notebook, and dialogs loaded from a module's templates. Every control is a
// child window whose procedure runs on its owner thread; it tells its owner (the dialog) what
// happened with WM_CONTROL (mp1 = MPFROM2SHORT(id, notification), mp2 = the control) or
// WM_COMMAND (mp1 = the button's id).
#pragma once

#include "os2def.h"
#include "pm/win.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

// Predefined classes beyond those of pm/win.h.
inline const char* const WC_NOTEBOOK = WinClassFromNumber(0xFFFF0028);

// Styles common to dialog items.
inline constexpr ULONG WS_GROUP = 0x00010000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;

// Static styles (WC_STATIC): the kind in the low bits, the text alignment above it.
inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_GROUPBOX = 0x0005;
inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_TOP = 0x0000;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_MNEMONIC = 0x2000;
inline constexpr ULONG DT_WORDBREAK = 0x4000;

// What a dialog asks its items. WM_QUERYDLGCODE answers DLGC_* bits; WM_MATCHMNEMONIC
// (mp1 = a character as in MPFROMCHAR) answers TRUE when the item's text has that mnemonic.
inline constexpr ULONG WM_QUERYDLGCODE = 0x003A;
inline constexpr ULONG WM_MATCHMNEMONIC = 0x003C;
inline constexpr ULONG DLGC_ENTRYFIELD = 0x0001;
inline constexpr ULONG DLGC_BUTTON = 0x0002;
inline constexpr ULONG DLGC_DEFAULT = 0x0004;
inline constexpr ULONG DLGC_CHECKBOX = 0x0008;
inline constexpr ULONG DLGC_PUSHBUTTON = 0x0010;
inline constexpr ULONG DLGC_STATIC = 0x0100;

// Button styles (WC_BUTTON) and messages.
inline constexpr ULONG BS_PUSHBUTTON = 0x0000;
inline constexpr ULONG BS_CHECKBOX = 0x0001;
inline constexpr ULONG BS_AUTOCHECKBOX = 0x0002;
inline constexpr ULONG BS_DEFAULT = 0x0400;
inline constexpr ULONG BM_CLICK = 0x0120;  // presses the button as a click would
inline constexpr ULONG BM_QUERYCHECK = 0x0124;
inline constexpr ULONG BM_SETCHECK = 0x0125;  // mp1 1 checked, 0 unchecked; does not notify
inline constexpr USHORT BN_CLICKED = 1;

// Entry field styles (WC_ENTRYFIELD), messages and notifications.
inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG EM_QUERYCHANGED = 0x0140;
inline constexpr ULONG EM_QUERYSEL = 0x0141;
inline constexpr ULONG EM_SETSEL = 0x0142;        // mp1 = MPFROM2SHORT(anchor, cursor), bytes
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;  // mp1 = the limit in bytes of UTF-8
inline constexpr ULONG EM_CUT = 0x0144;
inline constexpr ULONG EM_COPY = 0x0145;
inline constexpr ULONG EM_CLEAR = 0x0146;
inline constexpr ULONG EM_PASTE = 0x0147;
inline constexpr USHORT EN_SETFOCUS = 0x0001;
inline constexpr USHORT EN_KILLFOCUS = 0x0002;
inline constexpr USHORT EN_CHANGE = 0x0004;

// Notebook messages, orders and page styles. A page id is a 32-bit number, never 0.
inline constexpr ULONG BKM_DELETEPAGE = 0x0352;  // mp1 = page id; mp2 = BKA_SINGLE or BKA_ALL
inline constexpr ULONG BKM_INSERTPAGE =
    0x0355;  // mp1 = reference page id; mp2 = MPFROM2SHORT(style, order)
inline constexpr ULONG BKM_TURNTOPAGE = 0x0356;  // mp1 = page id
inline constexpr ULONG BKM_QUERYPAGEID =
    0x0359;  // mp1 = reference page id; mp2 = MPFROM2SHORT(order, style filter)
inline constexpr ULONG BKM_QUERYPAGEWINDOWHWND = 0x035A;  // mp1 = page id
inline constexpr ULONG BKM_SETPAGEWINDOWHWND = 0x0360;    // mp1 = page id; mp2 = the window
inline constexpr ULONG BKM_SETTABTEXT = 0x0363;           // mp1 = page id; mp2 = the text
inline constexpr ULONG BKM_QUERYTABTEXT = 0x0364;         // mp1 = page id; mp2 = a BOOKTEXT record
inline constexpr USHORT BKA_ALL = 0x0001;
inline constexpr USHORT BKA_SINGLE = 0x0002;
inline constexpr USHORT BKA_FIRST = 0x0004;
inline constexpr USHORT BKA_LAST = 0x0002;
inline constexpr USHORT BKA_NEXT = 0x0008;
inline constexpr USHORT BKA_PREV = 0x0010;
inline constexpr USHORT BKA_TOP = 0x0020;
inline constexpr USHORT BKA_MAJOR = 0x0040;
inline constexpr USHORT BKA_MINOR = 0x0080;
inline constexpr USHORT BKA_AUTOPAGESIZE = 0x0100;
inline constexpr USHORT BKN_PAGESELECTED = 130;  // mp2 of its WM_CONTROL: the new top page id

// BKM_QUERYTABTEXT fills pString with up to textLen - 1 bytes of the tab text and a zero, and
// answers the length of the whole text.
struct BOOKTEXT {
  char* pString = nullptr;
  ULONG textLen = 0;
};

// WM_COMMAND: mp1 = the command (a button's id), mp2 = MPFROM2SHORT(source, mouse used).
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
// The commands that Enter and Escape give a dialog when no control takes them. A page's
// procedure ignores them, so a page is never dismissed by a key.
inline constexpr USHORT DID_OK = 1;
inline constexpr USHORT DID_CANCEL = 2;

// Dialog frame style: the dialog is a page (no title bar or border of its own).
inline constexpr ULONG FS_NOBYTEALIGN = 0x00000004;
inline constexpr ULONG FS_DLGBORDER = 0x00000080;

// Dialogs. WinLoadDlg creates the dialog described by the template `idDlg` of module `hmod`
// (its frame a child of `hwndParent`), owned by `hwndOwner`, sends it WM_INITDLG (mp1 = the
// control that would get the focus, mp2 = pCreateParams) and returns it; null when the
// template is missing or damaged.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, char* pchBuffer);

namespace pmhost {

struct DialogTemplate;

// The dialog of a decoded template: its frame a child of `hwndParent` (HWND_DESKTOP for a
// top-level dialog), owned by `hwndOwner`, with `pfnDlgProc` as its procedure; each item is
// created in template order, gets its presentation parameters, and the procedure gets
// WM_INITDLG. Null, with nothing left behind, when an item's class is unknown.
HWND CreateDialogFromTemplate(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                              const DialogTemplate& tmpl, PVOID pCreateParams);

// Dialog units of the dialog font "8.Helv" in pels: a horizontal unit is a quarter of its
// average character width, a vertical unit an eighth of its height.
LONG DialogUnitsToPelsX(LONG units);
LONG DialogUnitsToPelsY(LONG units);

}  // namespace pmhost

PMHOST_API_END
