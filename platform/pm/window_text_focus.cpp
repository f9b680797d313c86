// A window's text and class name, and the keyboard focus: one window of the desktop receives the
// keys (WM_CHAR). Any thread may move the focus; the windows that lose and gain it hear of it by
// WM_SETFOCUS, sent on their own thread and posted from any other.
#include <algorithm>
#include <cstring>

#include "pm/window_manager.h"

namespace pmhost {

bool IsEnabledLocked(const Window* w) {
  for (; w != nullptr; w = w->parent) {
    if (w->style & WS_DISABLED) return false;
  }
  return true;
}

void SetFocusLocked(Window* w, Notices& notices) {
  Window* previous = FindWindowLocked(Wm().focus);
  if (previous == w) return;
  Wm().focus = w != nullptr ? w->self : HWND{};
  HWND gaining = w != nullptr ? w->self : HWND{};
  if (previous != nullptr) notices.AddLocked(previous, WM_SETFOCUS, MPFROMHWND(gaining), FALSE);
  if (w != nullptr) {
    HWND losing = previous != nullptr ? previous->self : HWND{};
    notices.AddLocked(w, WM_SETFOCUS, MPFROMHWND(losing), TRUE);
  }
}

namespace {

// One of a window's texts, as much as fits in `cchMax` - 1 bytes and a zero; the bytes copied.
LONG QueryWindowString(HWND hwnd, LONG cchMax, char* buffer, const char* call,
                       const std::string& (*pick)(const Window&)) {
  if (buffer == nullptr || cchMax <= 0) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = '\0';
  WindowScope w(hwnd, call);
  if (!w) return 0;
  const std::string& text = pick(*w.get());
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(cchMax - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<LONG>(n);
}

}  // namespace
}  // namespace pmhost

using namespace pmhost;

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  bool topLevel;
  std::string text = pszText != nullptr ? pszText : "";
  {
    WindowScope w(hwnd, "WinSetWindowText");
    if (!w) return FALSE;
    w->text = text;
    topLevel = w->parent == nullptr && !IsObjectWindow(w.get());
    if (IsVisibleLocked(w.get())) InvalidateLocked(w.get(), {0, 0, w->cx, w->cy}, false);
  }
  if (topLevel) Display().SetTitle(hwnd, text);
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer) {
  return QueryWindowString(hwnd, cchBufferMax, pchBuffer, "WinQueryWindowText",
                           [](const Window& w) -> const std::string& { return w.text; });
}

// The class's name as WinRegisterClass took it; a predefined class answers "#" and its number.
LONG WinQueryClassName(HWND hwnd, LONG cchMax, char* pch) {
  return QueryWindowString(
      hwnd, cchMax, pch, "WinQueryClassName",
      [](const Window& w) -> const std::string& { return w.windowClass->name; });
}

// A disabled window (or one inside a disabled window) cannot take the focus.
BOOL WinSetFocus(HWND, HWND hwnd) {
  Notices notices;
  if (!hwnd) {
    std::lock_guard<std::mutex> guard(Wm().lock);
    SetFocusLocked(nullptr, notices);
  } else {
    WindowScope w(hwnd, "WinSetFocus");
    if (!w) return FALSE;
    if (!IsEnabledLocked(w.get())) {
      SetLastError(PMERR_INVALID_PARAMETER);
      return FALSE;
    }
    SetFocusLocked(w.get(), notices);
  }
  notices.Deliver();
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  return FindWindowLocked(Wm().focus) != nullptr ? Wm().focus : NULLHANDLE;
}
