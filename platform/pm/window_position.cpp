// Where a window is and whether it shows: position, size, z-order, visibility and enablement.
// A thread that does not own the window may call all of these; the owner hears of the change
// through posted messages and the caller never waits for it.
#include <algorithm>

#include "pm/window_manager.h"

using namespace pmhost;

// A window shows only if it and each of its ancestors carry WS_VISIBLE, so a shown child of a
// hidden parent gives FALSE. A handle with no window gives FALSE too.
BOOL WinIsWindowVisible(HWND hwnd) {
  WindowScope w(hwnd, "WinIsWindowVisible");
  return (w && IsVisibleLocked(w.get())) ? TRUE : FALSE;
}

BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp) {
  WindowScope w(hwnd, "WinQueryWindowPos");
  if (!w) return FALSE;
  if (pswp == nullptr) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  *pswp = SWP{};
  // This is the window's own WS_VISIBLE bit, not the walk up the parents that WinIsWindowVisible
  // makes: a shown child of a hidden parent reports SWP_SHOW here.
  pswp->fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  pswp->hwnd = hwnd;
  pswp->hwndInsertBehind = HWND_TOP;
  if (!IsObjectWindow(w.get())) {
    std::vector<Window*>& siblings = SiblingsOf(w.get());
    auto at = std::find(siblings.begin(), siblings.end(), w.get());
    // Siblings are kept bottom first, so the next entry is the window just above. The topmost
    // window has none and keeps HWND_TOP.
    if (at != siblings.end() && at + 1 != siblings.end())
      pswp->hwndInsertBehind = (*(at + 1))->self;
  }
  return TRUE;
}

// The change is made under the lock, and the surface, the display and the notices are dealt with
// after it is released. Display() takes the same non-recursive mutex, so calling it inside the
// scope would deadlock.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  LONG newCx, newCy;
  bool moved, sized, shownChanged, topLevel;
  std::shared_ptr<Surface> surface;
  Notices notices;
  {
    WindowScope w(hwnd, "WinSetWindowPos");
    if (!w) return FALSE;
    topLevel = w->parent == nullptr && !IsObjectWindow(w.get());
    bool wasVisible = IsVisibleLocked(w.get());
    RECTL oldRect = RectInParent(w.get());
    LONG oldCx = w->cx, oldCy = w->cy;
    moved = (fl & SWP_MOVE) && (x != w->x || y != w->y);
    // Sizes are compared as they will be stored, with negatives raised to 0: asking for -5 on a
    // window of width 0 is no change.
    sized = (fl & SWP_SIZE) && (std::max<LONG>(cx, 0) != w->cx || std::max<LONG>(cy, 0) != w->cy);
    if (fl & SWP_MOVE) {
      w->x = x;
      w->y = y;
    }
    if (fl & SWP_SIZE) {
      w->cx = std::max<LONG>(cx, 0);
      w->cy = std::max<LONG>(cy, 0);
    }
    bool restacked = false;
    if ((fl & SWP_ZORDER) && !IsObjectWindow(w.get())) {
      // The window leaves the list before it is linked again, or it would stand there twice. If it
      // is told to go behind itself, LinkAt no longer finds it and puts it on top.
      Unlink(w.get());
      LinkAt(w.get(), hwndInsertBehind);
      restacked = true;
    }
    ULONG oldStyle = w->style;
    if (fl & SWP_SHOW) w->style |= WS_VISIBLE;
    // Hiding comes second, so a call with both SWP_SHOW and SWP_HIDE leaves the window hidden.
    if (fl & SWP_HIDE) w->style &= ~WS_VISIBLE;
    shownChanged = (oldStyle ^ w->style) & WS_VISIBLE;
    bool nowVisible = IsVisibleLocked(w.get());
    newCx = w->cx;
    newCy = w->cy;
    if (moved || sized || shownChanged || restacked) {
      // What was under the old place shows again, and the window paints its new place whole.
      if (w->parent != nullptr && wasVisible) InvalidateLocked(w->parent, oldRect, true);
      if (nowVisible) InvalidateLocked(w.get(), {0, 0, w->cx, w->cy}, true);
    }
    surface = w->surface;
    if (sized) {
      notices.AddLocked(w.get(), WM_SIZE,
                        MPFROM2SHORT(static_cast<SHORT>(oldCx), static_cast<SHORT>(oldCy)),
                        MPFROM2SHORT(static_cast<SHORT>(newCx), static_cast<SHORT>(newCy)));
    }
    if (moved) notices.AddLocked(w.get(), WM_MOVE, 0, 0);
    if (shownChanged) notices.AddLocked(w.get(), WM_SHOW, nowVisible ? TRUE : FALSE, 0);
  }

  // A top-level window created with no area has no surface; it gets one here once both its sides
  // are above 0.
  if (topLevel && (sized || (!surface && newCx > 0 && newCy > 0))) {
    if (surface) {
      ResizeSurface(surface.get(), newCx, newCy);
    } else {
      surface = NewSurface(newCx, newCy);
      std::lock_guard<std::mutex> guard(Wm().lock);
      // The lock was released in between, so the window is looked up again by handle rather than
      // through an old pointer.
      if (Window* w = FindWindowLocked(hwnd)) w->surface = surface;
    }
  }
  if (topLevel && (moved || sized || shownChanged || surface)) {
    TopLevelPlace place;
    {
      std::lock_guard<std::mutex> guard(Wm().lock);
      Window* w = FindWindowLocked(hwnd);
      if (w == nullptr) return FALSE;
      // The place is read afresh, so a change that another thread made meanwhile reaches the
      // display too.
      place = PlaceOfLocked(w);
    }
    Display().PlaceTopLevel(hwnd, surface, place);
  }
  notices.Deliver();
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
  // The zeros are ignored, because without SWP_MOVE, SWP_SIZE and SWP_ZORDER only visibility can
  // change.
  return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, show ? SWP_SHOW : SWP_HIDE);
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
  Notices notices;
  {
    WindowScope w(hwnd, "WinEnableWindow");
    if (!w) return FALSE;
    ULONG old = w->style;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
    // Enabling an enabled window, or disabling a disabled one, returns TRUE without a repaint or
    // WM_ENABLE.
    if (old != w->style) {
      InvalidateLocked(w.get(), {0, 0, w->cx, w->cy}, false);
      notices.AddLocked(w.get(), WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
  }
  notices.Deliver();
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  WindowScope w(hwnd, "WinIsWindowEnabled");
  // Only the window's own bit counts here; WinSetFocus also refuses a window whose ancestor is
  // disabled.
  return (w && (w->style & WS_DISABLED) == 0) ? TRUE : FALSE;
}
