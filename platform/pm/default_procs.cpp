// The default window procedure, the platform's predefined classes and the system values.
#include <atomic>

#include "pm/help_key.h"
#include "pm/window_manager.h"

namespace pmhost {
namespace {

// The predefined classes come from the parts above the window manager (the controls), which
// hand them in while the library loads.
std::vector<WindowClass>& SystemClasses() {
  static auto* classes = new std::vector<WindowClass>;
  return *classes;
}

// Set by the Help Manager when it loads, so that the window manager needs none of its headers.
std::atomic<HelpKeyHandler> g_helpKeyHandler{nullptr};

}  // namespace

bool AddSystemClass(PCSZ pszClass, PFNWP proc, ULONG style, ULONG cbWindowData) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  SystemClasses().push_back({ClassKey(pszClass), proc, style, cbWindowData});
  return true;
}

void SetHelpKeyHandler(HelpKeyHandler handler) {
  g_helpKeyHandler.store(handler);
}

void RegisterSystemClassesLocked() {
  auto& classes = Wm().classes;
  for (const WindowClass& c : SystemClasses()) {
    if (classes.count(c.name) == 0) classes[c.name] = c;
  }
}

}  // namespace pmhost

using namespace pmhost;

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      WinEndPaint(hps);
      return 0;
    }
    case WM_CLOSE:
      // Closing a window closes that window only: a program that ends with one of its windows
      // says so in that window's procedure.
      if (WinQueryWindow(hwnd, QW_PARENT) == HWND_DESKTOP) WinDestroyWindow(hwnd);
      return 0;
    case WM_CHAR: {
      bool f1 = VKFROMMP(mp2) == VK_F1 && (SHORT1FROMMP(mp1) & KC_KEYUP) == 0;
      HelpKeyHandler handler = g_helpKeyHandler.load();
      return f1 && handler != nullptr && handler(hwnd) ? TRUE : FALSE;
    }
    case WM_CONTEXTMENU: {
      // A child that has no menu of its own hands the request to its parent, in the parent's
      // pels, so a right click anywhere in a window reaches the window that offers a menu.
      SWP swp;
      HWND parent = WinQueryWindow(hwnd, QW_PARENT);
      if (parent == HWND_DESKTOP || parent == HWND_OBJECT || !WinQueryWindowPos(hwnd, &swp)) {
        return 0;
      }
      LONG x = SHORT1FROMMP(mp1) + swp.x;
      LONG y = SHORT2FROMMP(mp1) + swp.y;
      return WinSendMsg(parent, WM_CONTEXTMENU,
                        MPFROM2SHORT(static_cast<SHORT>(x), static_cast<SHORT>(y)), mp2);
    }
    default:
      return 0;
  }
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
  switch (iSysValue) {
    case SV_CYSCREEN:
      return Display().ScreenHeight();
    case SV_CXSCREEN:
      return Display().ScreenWidth();
    case SV_DBLCLKTIME:
      return kDoubleClickMs;
    case SV_CXMOTIONSTART:
    case SV_CYMOTIONSTART:
      return kMotionStartPels;
    default:
      return 0;
  }
}
