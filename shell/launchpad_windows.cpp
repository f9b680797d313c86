#include "shell/launchpad_windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "gpi/gpi.h"
#include "pm/win.h"
#include "shell/launchpad_place.h"

namespace shell {
namespace {

constexpr const char* kPadClass = "WPLaunchPadPad";
constexpr const char* kDrawerClass = "WPLaunchPadDrawer";
constexpr const char* kMenuClass = "WPLaunchPadMenu";
constexpr const char* kFont = "8.Helv";
constexpr const char* kCloseItem = "Close";

// A press further than this from where the pointer went down starts moving the LaunchPad.
constexpr LONG kDragSlop = 4;

// One LaunchPad per shell process; its windows are made and used on the shell thread only.
LaunchPadWindows windows;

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
  WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(kFont) + 1), kFont);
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
  char title[64] = {};
  LONG length = WinQueryWindowText(hwnd, sizeof title, title);
  POINTL at{6, 6};
  GpiCharStringAt(hps, &at, length, title);
  WinEndPaint(hps);
}

void ShowMenu(LONG padX, LONG padY) {
  SWP pad;
  WinQueryWindowPos(windows.pad, &pad);
  WinSetWindowPos(windows.menu, HWND_TOP, pad.x + padX, pad.y + padY, kMenuWidth, kMenuItemHeight,
                  SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
}

void HideMenu() {
  WinShowWindow(windows.menu, FALSE);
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
      GpiSetColor(hps, CLR_BLACK);
      POINTL at{8, 7};
      GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(kCloseItem)), kCloseItem);
      WinEndPaint(hps);
      return 0;
    }
    case WM_BUTTON1CLICK:
      HideMenu();
      WinPostMsg(windows.pad, WM_CLOSE, 0, 0);
      return 0;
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
      if (!drag.moving && std::abs(dx) <= kDragSlop && std::abs(dy) <= kDragSlop) return true;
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

LaunchPadWindows OpenLaunchPad(HAB hab, PCSZ title) {
  WinRegisterClass(hab, kPadClass, PadProc, CS_SIZEREDRAW, 0);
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
  windows.menu = CreateTopLevel(kMenuClass, "", 0, pad.x, pad.y, kMenuWidth, kMenuItemHeight);
  return windows;
}

}  // namespace shell
