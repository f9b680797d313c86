#include "shell/launchpad_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "gpi/gpi.h"
#include "kernel/utf8.h"
#include "pm/win.h"
#include "shell/launchpad_place.h"
#include "wps/launchpad_instance.h"

namespace shell {
namespace {

constexpr const char* kPadClass = "WPLaunchPadPad";
constexpr const char* kDrawerClass = "WPLaunchPadDrawer";
constexpr const char* kMenuClass = "WPLaunchPadMenu";
constexpr const char* kSettingsClass = "WPSettingsNotebookFrame";
constexpr const char* kMenuItems[] = {"Settings", "Close"};
constexpr int kMenuItemCount = 2;
constexpr LONG kTitleInset = 6;

// One LaunchPad per shell process; its windows are made and used on the shell thread only.
LaunchPadWindows windows;
WPLaunchPad* padObject = nullptr;
int menuSelection = 0;

// The LaunchPad being moved: which button holds it, where the pointer and the pad were when
// it went down (desktop pels), and whether it has moved yet.
struct Drag {
  int button = 0;  // 0: none
  bool moving = false;
  POINTL anchor;
  POINTL startPad;
};
Drag drag;

void SetFont(HWND hwnd) {
  WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof pmhost::kDialogFont, pmhost::kDialogFont);
}

void FillTriangle(HPS hps, POINTL a, POINTL b, POINTL c) {
  GpiBeginPath(hps, 1);
  GpiMove(hps, &a);
  GpiLine(hps, &b);
  GpiLine(hps, &c);
  GpiLine(hps, &a);
  GpiEndPath(hps);
  GpiFillPath(hps, 1, FPATH_ALTERNATE);
}

void DrawFrame(HPS hps, LONG cx, LONG cy) {
  GpiSetColor(hps, CLR_DARKGRAY);
  POINTL corners[] = {{cx - 1, 0}, {cx - 1, cy - 1}, {0, cy - 1}, {0, 0}};
  GpiMove(hps, &corners[3]);
  GpiPolyLine(hps, 4, corners);
}

// Every window of the LaunchPad is a framed plain area; the caller draws on it and ends the
// paint.
HPS BeginFramedPaint(HWND hwnd, LONG background, SWP* swp) {
  WinQueryWindowPos(hwnd, swp);
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  RECTL all{0, 0, swp->cx, swp->cy};
  WinFillRect(hps, &all, background);
  DrawFrame(hps, swp->cx, swp->cy);
  return hps;
}

// The text as it fits in `width` pels: whole, or cut after a whole character with "..." added.
std::string FitText(HPS hps, const std::string& text, LONG width) {
  std::vector<LONG> xs;
  if (!pmhost::QueryUtf8Positions(hps, text, &xs) || xs.back() <= width) return text;
  std::vector<LONG> dots;
  pmhost::QueryUtf8Positions(hps, "...", &dots);
  std::size_t end = 0;
  for (std::size_t next = 0; next < text.size(); next = pmhost::utf8::NextBoundary(text, next)) {
    if (xs[pmhost::utf8::NextBoundary(text, next)] + dots.back() > width) break;
    end = pmhost::utf8::NextBoundary(text, next);
  }
  return text.substr(0, end) + "...";
}

void PaintPad(HWND hwnd) {
  SWP swp;
  HPS hps = BeginFramedPaint(hwnd, CLR_PALEGRAY, &swp);
  // The arrow points up while the drawer is closed and down while it is open.
  LONG middle = swp.cx / 2;
  LONG top = swp.cy - 3;
  LONG bottom = swp.cy - kArrowBox + 3;
  GpiSetColor(hps, CLR_BLACK);
  if (WinIsWindowVisible(windows.drawer)) {
    FillTriangle(hps, {middle - 5, top}, {middle + 5, top}, {middle, bottom});
  } else {
    FillTriangle(hps, {middle - 5, bottom}, {middle + 5, bottom}, {middle, top});
  }
  char title[pmhost::kLaunchPadTitleSize] = {};
  WinQueryWindowText(hwnd, sizeof title, title);
  pmhost::CharStringAtUtf8(hps, {kTitleInset, 6}, FitText(hps, title, swp.cx - 2 * kTitleInset));
  WinEndPaint(hps);
}

void ShowMenu(LONG padX, LONG padY) {
  SWP pad;
  WinQueryWindowPos(windows.pad, &pad);
  menuSelection = 0;
  WinSetWindowPos(windows.menu, HWND_TOP, pad.x + padX, pad.y + padY, kMenuWidth,
                  kMenuItemHeight * kMenuItemCount, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
  WinInvalidateRect(windows.menu, nullptr, FALSE);
  // The menu takes the keyboard while it is open.
  WinSetFocus(HWND_DESKTOP, windows.menu);
}

void HideMenu() {
  WinShowWindow(windows.menu, FALSE);
  if (WinQueryFocus(HWND_DESKTOP) == windows.menu) WinSetFocus(HWND_DESKTOP, NULLHANDLE);
}

MRESULT SettingsFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_SIZE:
      if (!windows.notebook) return 0;  // not made yet
      WinSetWindowPos(windows.notebook, NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                      SWP_SIZE);
      return 0;
    case WM_CHAR: {
      // Escape that nobody below took: on the notebook itself, it closes the settings.
      bool up = SHORT1FROMMP(mp1) & KC_KEYUP;
      if (VKFROMMP(mp2) == VK_ESC && !up) {
        WinPostMsg(hwnd, WM_CLOSE, 0, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      WinDestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      windows.settings = NULLHANDLE;
      windows.notebook = NULLHANDLE;
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Opens the object's settings notebook on its first page, or brings the open one to the front.
void OpenSettings() {
  if (windows.settings) {
    WinSetWindowPos(windows.settings, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
    WinSetFocus(HWND_DESKTOP, windows.notebook);
    return;
  }
  char title[pmhost::kLaunchPadTitleSize] = {};
  WinQueryWindowText(windows.pad, sizeof title, title);
  std::string caption = std::string(title) + " - Settings";
  LONG screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  LONG x = std::max<LONG>(0, (screenWidth - kSettingsWidth) / 2);
  LONG y = std::max<LONG>(0, (screenHeight - kSettingsHeight) / 2);
  windows.settings =
      WinCreateWindow(HWND_DESKTOP, kSettingsClass, caption.c_str(), 0, x, y, kSettingsWidth,
                      kSettingsHeight, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  SetFont(windows.settings);
  windows.notebook =
      WinCreateWindow(windows.settings, WC_NOTEBOOK, "", WS_VISIBLE, 0, 0, kSettingsWidth,
                      kSettingsHeight, windows.settings, HWND_TOP, kNotebookId, nullptr, nullptr);
  _wpAddSettingsPages(padObject, windows.notebook);
  ULONG first = static_cast<ULONG>(
      WinSendMsg(windows.notebook, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0)));
  WinSendMsg(windows.notebook, BKM_TURNTOPAGE, first, 0);
  WinShowWindow(windows.settings, TRUE);
  WinSetFocus(HWND_DESKTOP, windows.notebook);
}

void ChooseMenuItem(int item) {
  HideMenu();
  if (item == 0) {
    OpenSettings();
  } else {
    WinPostMsg(windows.pad, WM_CLOSE, 0, 0);
  }
}

void ToggleDrawer() {
  WinShowWindow(windows.drawer, !WinIsWindowVisible(windows.drawer));
  WinInvalidateRect(windows.pad, nullptr, FALSE);
}

MRESULT PadProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      PaintPad(hwnd);
      return 0;
    // The second click of a quick pair arrives as a double click; on the arrow it counts as one
    // more click.
    case WM_BUTTON1CLICK:
    case WM_BUTTON1DBLCLK:
      HideMenu();
      if (HitsDrawerArrow(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1))) ToggleDrawer();
      return 0;
    case WM_CONTEXTMENU:
      ShowMenu(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      return 0;
    case WM_CLOSE:
      WinPostQueueMsg(WinQueryWindowQueue(hwnd), WM_QUIT, 0, 0);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Closing the drawer only hides it: the objects in it (and a class's windows) stay alive until
// the pad goes.
MRESULT DrawerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      SWP swp;
      WinEndPaint(BeginFramedPaint(hwnd, CLR_PALEGRAY, &swp));
      return 0;
    }
    case WM_CLOSE:
      WinShowWindow(hwnd, FALSE);
      WinInvalidateRect(windows.pad, nullptr, FALSE);
      return 0;
    case WM_SIZE: {
      // A drawer that grows keeps to its side of the pad.
      SWP pad;
      if (WinQueryWindowPos(windows.pad, &pad)) MoveLaunchPad({pad.x, pad.y});
      return 0;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      SWP swp;
      HPS hps = BeginFramedPaint(hwnd, CLR_WHITE, &swp);
      for (int i = 0; i < kMenuItemCount; ++i) {
        LONG bottom = swp.cy - (i + 1) * kMenuItemHeight;
        bool selected = i == menuSelection;
        if (selected) {
          RECTL band{1, bottom + 1, swp.cx - 1, bottom + kMenuItemHeight - 1};
          WinFillRect(hps, &band, CLR_DARKBLUE);
        }
        GpiSetColor(hps, selected ? CLR_WHITE : CLR_BLACK);
        POINTL at{8, bottom + 7};
        GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(kMenuItems[i])), kMenuItems[i]);
      }
      WinEndPaint(hps);
      return 0;
    }
    case WM_BUTTON1CLICK: {
      SWP swp;
      WinQueryWindowPos(hwnd, &swp);
      int item = (swp.cy - 1 - SHORT2FROMMP(mp1)) / kMenuItemHeight;
      if (item >= 0 && item < kMenuItemCount) ChooseMenuItem(item);
      return TRUE;
    }
    case WM_CHAR: {
      if (SHORT1FROMMP(mp1) & KC_KEYUP) return FALSE;
      USHORT vk = VKFROMMP(mp2);
      if (vk == VK_UP || vk == VK_DOWN) {
        menuSelection = (menuSelection + (vk == VK_DOWN ? 1 : kMenuItemCount - 1)) % kMenuItemCount;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      } else if (vk == VK_NEWLINE || vk == VK_ENTER) {
        ChooseMenuItem(menuSelection);
      } else if (vk == VK_ESC) {
        HideMenu();
      }
      return TRUE;
    }
    case WM_CLOSE:
      HideMenu();
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The pad, the drawer, or a window inside either (a class's panel in the drawer).
bool IsPartOfLaunchPad(HWND hwnd) {
  for (int depth = 0; hwnd != NULLHANDLE && depth < 64; ++depth) {
    if (hwnd == windows.pad || hwnd == windows.drawer) return true;
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    if (parent == HWND_DESKTOP || parent == hwnd) return false;
    hwnd = parent;
  }
  return false;
}

HWND CreateTopLevel(const char* windowClass, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                    LONG cy) {
  HWND hwnd = WinCreateWindow(HWND_DESKTOP, windowClass, text, style, x, y, cx, cy, NULLHANDLE,
                              HWND_TOP, 0, nullptr, nullptr);
  pmhost::SetTopLevelUndecorated(hwnd, true);
  SetFont(hwnd);
  return hwnd;
}

}  // namespace

bool HitsDrawerArrow(LONG x, LONG y) {
  return y >= kPadHeight - kArrowBox && y < kPadHeight && x >= (kPadWidth - kArrowBox) / 2 &&
         x < (kPadWidth + kArrowBox) / 2;
}

void MoveLaunchPad(POINTL pad) {
  SWP drawer;
  if (!WinQueryWindowPos(windows.drawer, &drawer)) return;
  LONG drawerY = DrawerBottom(pad, kPadWidth, kPadHeight, drawer.cy, pmhost::QueryMonitors());
  WinSetWindowPos(windows.pad, NULLHANDLE, pad.x, pad.y, 0, 0, SWP_MOVE);
  WinSetWindowPos(windows.drawer, NULLHANDLE, pad.x, drawerY, 0, 0, SWP_MOVE);
}

bool HandleMoveInput(const QMSG& qmsg) {
  switch (qmsg.msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: {
      int button = qmsg.msg == WM_BUTTON1DOWN ? 1 : 2;
      bool starts = button == 1
                        ? qmsg.hwnd == windows.pad &&
                              !HitsDrawerArrow(SHORT1FROMMP(qmsg.mp1), SHORT2FROMMP(qmsg.mp1))
                        : IsPartOfLaunchPad(qmsg.hwnd);
      SWP pad;
      if (starts && drag.button == 0 && WinQueryWindowPos(windows.pad, &pad)) {
        drag = Drag{button, false, qmsg.ptl, {pad.x, pad.y}};
      }
      return false;
    }
    case WM_MOUSEMOVE: {
      if (drag.button == 0) return false;
      LONG dx = qmsg.ptl.x - drag.anchor.x, dy = qmsg.ptl.y - drag.anchor.y;
      // Within the motion start it may still be a click; only past it does the LaunchPad move.
      if (!drag.moving && std::abs(dx) <= WinQuerySysValue(HWND_DESKTOP, SV_CXMOTIONSTART) &&
          std::abs(dy) <= WinQuerySysValue(HWND_DESKTOP, SV_CYMOTIONSTART)) {
        return true;
      }
      drag.moving = true;
      MoveLaunchPad({drag.startPad.x + dx, drag.startPad.y + dy});
      return true;
    }
    case WM_BUTTON1UP:
    case WM_BUTTON2UP: {
      int button = qmsg.msg == WM_BUTTON1UP ? 1 : 2;
      if (drag.button != button) return false;
      bool moved = drag.moving;
      drag = Drag{};
      SWP pad;
      if (moved && WinQueryWindowPos(windows.pad, &pad)) {
        // Let go partly off the screen, the pad comes back onto the monitor that holds most
        // of it.
        POINTL place =
            PullOntoScreen({pad.x, pad.y}, kPadWidth, kPadHeight, pmhost::QueryMonitors());
        MoveLaunchPad(place);
        std::string path = PlaceFilePath();
        if (!WritePlace(path, place)) {
          std::fprintf(stderr, "pmshell: cannot keep the LaunchPad's place in %s\n", path.c_str());
        }
      }
      return false;
    }
    default:
      return false;
  }
}

LaunchPadWindows OpenLaunchPad(HAB hab, WPLaunchPad* object, PCSZ title) {
  padObject = object;
  WinRegisterClass(hab, kPadClass, PadProc, CS_SIZEREDRAW, 0);
  WinRegisterClass(hab, kSettingsClass, SettingsFrameProc, 0, 0);
  WinRegisterClass(hab, kDrawerClass, DrawerProc, CS_SIZEREDRAW, 0);
  WinRegisterClass(hab, kMenuClass, MenuProc, 0, 0);
  // Where it stood last time, brought back onto the screen if that has shrunk; else low in
  // the middle of the primary monitor.
  std::vector<RECTL> monitors = pmhost::QueryMonitors();
  std::optional<POINTL> kept = ReadPlace(PlaceFilePath());
  POINTL pad = kept ? PullOntoScreen(*kept, kPadWidth, kPadHeight, monitors)
                    : DefaultPlace(kPadWidth, kPadHeight, monitors);
  LONG drawerY = DrawerBottom(pad, kPadWidth, kPadHeight, kPadHeight, monitors);
  windows.pad = CreateTopLevel(kPadClass, title ? title : "", WS_VISIBLE, pad.x, pad.y, kPadWidth,
                               kPadHeight);
  windows.drawer = CreateTopLevel(kDrawerClass, "", WS_VISIBLE | WS_CLIPCHILDREN, pad.x, drawerY,
                                  kPadWidth, kPadHeight);
  windows.menu =
      CreateTopLevel(kMenuClass, "", 0, pad.x, pad.y, kMenuWidth, kMenuItemHeight * kMenuItemCount);
  pmhost::ShowLaunchPadIn(object, windows.pad, title);
  return windows;
}

HWND SettingsWindow() {
  return windows.settings;
}

void CloseSettings() {
  if (windows.settings) WinDestroyWindow(windows.settings);
}

}  // namespace shell
