// The window tree: creating, destroying, finding and querying windows.
#include <algorithm>
#include <cstring>

#include "pm/window_manager.h"

namespace pmhost {

WindowManagerState& Wm() {
  // Never destroyed: threads and the display may still look at it while the process ends.
  static WindowManagerState* state = new WindowManagerState;
  return *state;
}

DisplayDriver& DisplayLocked() {
  WindowManagerState& wm = Wm();
  if (!wm.display) {
    wm.display = CreateHeadlessDisplay();
  }
  return *wm.display;
}

DisplayDriver& Display() {
  std::lock_guard<std::mutex> guard(Wm().lock);
  return DisplayLocked();
}

Window* FindWindowLocked(HWND hwnd) {
  Window* w = Wm().windows.Find(hwnd.value);
  return (w != nullptr && w->self == hwnd) ? w : nullptr;
}

bool IsVisibleLocked(const Window* w) {
  for (; w != nullptr; w = w->parent) {
    if ((w->style & WS_VISIBLE) == 0) return false;
  }
  return true;
}

Window* TopLevelOf(Window* w) {
  while (w->parent != nullptr) w = w->parent;
  return w;
}

POINTL SurfaceOriginLocked(const Window* w) {
  POINTL origin;
  for (; w->parent != nullptr; w = w->parent) {
    origin.x += w->x;
    origin.y += w->y;
  }
  return origin;
}

TopLevelPlace PlaceOfLocked(const Window* w) {
  return {w->x, w->y, w->cx, w->cy, (w->style & WS_VISIBLE) != 0};
}

namespace {

std::vector<Window*>& SiblingsOf(Window* w) {
  return w->parent != nullptr ? w->parent->children : Wm().topLevels;
}

void Unlink(Window* w) {
  std::vector<Window*>& siblings = SiblingsOf(w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
}

void LinkAt(Window* w, HWND insertBehind) {
  std::vector<Window*>& siblings = SiblingsOf(w);
  if (insertBehind == HWND_BOTTOM) {
    siblings.insert(siblings.begin(), w);
    return;
  }
  // "Behind" a sibling means just below it; anything else places the window on top.
  Window* above = FindWindowLocked(insertBehind);
  auto at = std::find(siblings.begin(), siblings.end(), above);
  if (above != nullptr && at != siblings.end()) {
    siblings.insert(at, w);
  } else {
    siblings.push_back(w);
  }
}

void CollectPreOrder(Window* w, std::vector<HWND>& out) {
  out.push_back(w->self);
  for (Window* child : w->children) CollectPreOrder(child, out);
}

RECTL RectInParent(const Window* w) {
  return {w->x, w->y, w->x + w->cx, w->y + w->cy};
}

bool IsObjectWindow(const Window* w) {
  return w->parent == nullptr && w->owner == HWND_OBJECT;
}

std::shared_ptr<Surface> NewSurface(LONG cx, LONG cy) {
  Surface* surface = CreateSurface(cx, cy);
  if (surface == nullptr) return nullptr;
  return std::shared_ptr<Surface>(surface, DestroySurface);
}

}  // namespace

std::string ClassKey(PCSZ pszClass) {
  auto number = reinterpret_cast<std::uintptr_t>(pszClass);
  if (number == 0) return {};
  if ((number >> 16) == 0xFFFF) return "#" + std::to_string(number & 0xFFFF);
  return pszClass;
}

BOOL WindowClassRegister(PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  std::string key = ClassKey(pszClassName);
  if (key.empty() || pfnWndProc == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(Wm().lock);
  RegisterSystemClassesLocked();
  Wm().classes[key] = {key, pfnWndProc, flStyle, cbWindowData};
  return TRUE;
}

}  // namespace pmhost

using namespace pmhost;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  return WindowClassRegister(pszClassName, pfnWndProc, flStyle, cbWindowData);
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID) {
  std::shared_ptr<MessageQueue> queue = CurrentQueueShared();
  if (!queue) return NULLHANDLE;
  bool topLevel = hwndParent == HWND_DESKTOP;
  bool objectWindow = hwndParent == HWND_OBJECT;
  std::shared_ptr<Surface> surface;
  if (topLevel && cx > 0 && cy > 0) {
    surface = NewSurface(cx, cy);
    if (!surface) return NULLHANDLE;
  }

  HWND hwnd;
  TopLevelPlace place;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    RegisterSystemClassesLocked();
    auto cls = Wm().classes.find(ClassKey(pszClass));
    if (cls == Wm().classes.end()) return NULLHANDLE;
    Window* parent = nullptr;
    if (!topLevel && !objectWindow) {
      parent = FindWindowLocked(hwndParent);
      if (parent == nullptr || parent->destroying) return NULLHANDLE;
    }
    auto* w = new Window;
    w->self = HWND{Wm().windows.Add(w)};
    if (!w->self) {
      delete w;
      return NULLHANDLE;
    }
    w->parent = parent;
    w->owner = objectWindow ? HWND_OBJECT : hwndOwner;
    w->id = id;
    w->windowClass = &cls->second;
    w->proc = cls->second.proc;
    w->style = flStyle;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
    w->text = pszName != nullptr ? pszName : "";
    w->queue = queue;
    w->surface = surface;
    if (!objectWindow) LinkAt(w, hwndInsertBehind);
    hwnd = w->self;
    place = PlaceOfLocked(w);
    if (IsVisibleLocked(w)) InvalidateLocked(w, {0, 0, w->cx, w->cy}, true);
  }
  if (topLevel) Display().AddTopLevel(hwnd, surface, place, pszName != nullptr ? pszName : "");

  if (CallWindowProc(hwnd, WM_CREATE, MPFROMP(pCtlData), 0) != 0) {
    WinDestroyWindow(hwnd);
    return NULLHANDLE;
  }
  if (cx > 0 && cy > 0) {
    CallWindowProc(hwnd, WM_SIZE, 0, MPFROM2SHORT(static_cast<SHORT>(cx), static_cast<SHORT>(cy)));
  }
  return hwnd;
}

BOOL WinDestroyWindow(HWND hwnd) {
  std::vector<HWND> doomed;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(hwnd);
    if (w == nullptr || w->destroying) return FALSE;
    if (w->queue->thread != std::this_thread::get_id()) return FALSE;
    CollectPreOrder(w, doomed);
    for (HWND h : doomed) FindWindowLocked(h)->destroying = true;
  }
  // The window first, then its children: each still answers queries while it hears of it.
  for (HWND h : doomed) WinSendMsg(h, WM_DESTROY, 0, 0);

  std::vector<std::shared_ptr<Surface>> surfaces;
  bool wasTopLevel = false;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(hwnd);
    if (w == nullptr) return FALSE;
    wasTopLevel = w->parent == nullptr && !IsObjectWindow(w);
    if (w->parent != nullptr && IsVisibleLocked(w)) {
      InvalidateLocked(w->parent, RectInParent(w), true);
    }
    Unlink(w);
    for (HWND h : doomed) {
      Window* gone = FindWindowLocked(h);
      if (gone == nullptr) continue;
      if (gone->surface) surfaces.push_back(std::move(gone->surface));
      if (Wm().focus == h) Wm().focus = NULLHANDLE;
      Wm().windows.Remove(h.value);
      delete gone;
    }
  }
  if (wasTopLevel) Display().RemoveTopLevel(hwnd);
  return TRUE;  // the surfaces go when the last presentation space on them is released
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr || pfnwp == nullptr) return nullptr;
  PFNWP previous = w->proc;
  w->proc = pfnwp;
  return previous;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  const std::vector<Window*>* children = &Wm().topLevels;
  if (hwndParent != HWND_DESKTOP) {
    Window* parent = FindWindowLocked(hwndParent);
    if (parent == nullptr) return NULLHANDLE;
    children = &parent->children;
  }
  for (auto it = children->rbegin(); it != children->rend(); ++it) {
    if ((*it)->id == id) return (*it)->self;
  }
  return NULLHANDLE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr) return NULLHANDLE;
  if (cmd == QW_PARENT) {
    if (w->parent != nullptr) return w->parent->self;
    return IsObjectWindow(w) ? HWND_OBJECT : HWND_DESKTOP;
  }
  if (cmd == QW_OWNER) return FindWindowLocked(w->owner) != nullptr ? w->owner : NULLHANDLE;
  if (cmd == QW_TOP || cmd == QW_BOTTOM) {
    if (w->children.empty()) return NULLHANDLE;
    return cmd == QW_TOP ? w->children.back()->self : w->children.front()->self;
  }
  if (cmd == QW_NEXT || cmd == QW_PREV) {
    if (IsObjectWindow(w)) return NULLHANDLE;
    std::vector<Window*>& siblings = SiblingsOf(w);
    auto at = std::find(siblings.begin(), siblings.end(), w);
    // QW_NEXT goes down the z-order (to the sibling below), QW_PREV up.
    if (cmd == QW_NEXT) return at == siblings.begin() ? NULLHANDLE : (*(at - 1))->self;
    return (at + 1 == siblings.end()) ? NULLHANDLE : (*(at + 1))->self;
  }
  return NULLHANDLE;
}

ULONG WinQueryWindowUShortId(HWND hwnd) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  return w != nullptr ? w->id : 0;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  return FindWindowLocked(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  return (w != nullptr && IsVisibleLocked(w)) ? TRUE : FALSE;
}

BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp) {
  if (pswp == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr) return FALSE;
  *pswp = SWP{};
  pswp->fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  pswp->hwnd = hwnd;
  pswp->hwndInsertBehind = HWND_TOP;
  if (!IsObjectWindow(w)) {
    std::vector<Window*>& siblings = SiblingsOf(w);
    auto at = std::find(siblings.begin(), siblings.end(), w);
    if (at != siblings.end() && at + 1 != siblings.end())
      pswp->hwndInsertBehind = (*(at + 1))->self;
  }
  return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  LONG oldCx, oldCy, newCx, newCy;
  bool moved, sized, shownChanged, nowVisible, topLevel;
  std::shared_ptr<Surface> surface;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(hwnd);
    if (w == nullptr) return FALSE;
    topLevel = w->parent == nullptr && !IsObjectWindow(w);
    bool wasVisible = IsVisibleLocked(w);
    RECTL oldRect = RectInParent(w);
    oldCx = w->cx;
    oldCy = w->cy;
    moved = (fl & SWP_MOVE) && (x != w->x || y != w->y);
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
    if ((fl & SWP_ZORDER) && !IsObjectWindow(w)) {
      Unlink(w);
      LinkAt(w, hwndInsertBehind);
      restacked = true;
    }
    ULONG oldStyle = w->style;
    if (fl & SWP_SHOW) w->style |= WS_VISIBLE;
    if (fl & SWP_HIDE) w->style &= ~WS_VISIBLE;
    shownChanged = (oldStyle ^ w->style) & WS_VISIBLE;
    nowVisible = IsVisibleLocked(w);
    newCx = w->cx;
    newCy = w->cy;
    if (moved || sized || shownChanged || restacked) {
      // What was under the old place shows again, and the window paints its new place whole.
      if (w->parent != nullptr && wasVisible) InvalidateLocked(w->parent, oldRect, true);
      if (nowVisible) InvalidateLocked(w, {0, 0, w->cx, w->cy}, true);
    }
    surface = w->surface;
  }

  if (topLevel && (sized || (!surface && newCx > 0 && newCy > 0))) {
    if (surface) {
      ResizeSurface(surface.get(), newCx, newCy);
    } else {
      surface = NewSurface(newCx, newCy);
      std::lock_guard<std::mutex> guard(Wm().lock);
      if (Window* w = FindWindowLocked(hwnd)) w->surface = surface;
    }
  }
  if (topLevel && (moved || sized || shownChanged || surface)) {
    TopLevelPlace place;
    {
      std::lock_guard<std::mutex> guard(Wm().lock);
      Window* w = FindWindowLocked(hwnd);
      if (w == nullptr) return FALSE;
      place = PlaceOfLocked(w);
    }
    Display().PlaceTopLevel(hwnd, surface, place);
  }

  if (sized) {
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<SHORT>(oldCx), static_cast<SHORT>(oldCy)),
               MPFROM2SHORT(static_cast<SHORT>(newCx), static_cast<SHORT>(newCy)));
  }
  if (moved) WinSendMsg(hwnd, WM_MOVE, 0, 0);
  if (shownChanged) WinSendMsg(hwnd, WM_SHOW, nowVisible ? TRUE : FALSE, 0);
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
  return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, show ? SWP_SHOW : SWP_HIDE);
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
  bool changed;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(hwnd);
    if (w == nullptr) return FALSE;
    ULONG old = w->style;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
    changed = old != w->style;
    if (changed) InvalidateLocked(w, {0, 0, w->cx, w->cy}, false);
  }
  if (changed) WinSendMsg(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  return (w != nullptr && (w->style & WS_DISABLED) == 0) ? TRUE : FALSE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  bool topLevel;
  std::string text = pszText != nullptr ? pszText : "";
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(hwnd);
    if (w == nullptr) return FALSE;
    w->text = text;
    topLevel = w->parent == nullptr && !IsObjectWindow(w);
    if (IsVisibleLocked(w)) InvalidateLocked(w, {0, 0, w->cx, w->cy}, false);
  }
  if (topLevel) Display().SetTitle(hwnd, text);
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer) {
  if (pchBuffer == nullptr || cchBufferMax <= 0) return 0;
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr) {
    pchBuffer[0] = '\0';
    return 0;
  }
  size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
  std::memcpy(pchBuffer, w->text.data(), n);
  pchBuffer[n] = '\0';
  return static_cast<LONG>(n);
}

namespace {

// Window words: QWL_USER always, and the class's own bytes at 4-byte indices.
bool ValidWordIndex(const Window* w, LONG index) {
  return index == QWL_USER ||
         (index > 0 && static_cast<ULONG>(index) + 4 <= w->windowClass->cbWindowData);
}

BOOL SetWord(HWND hwnd, LONG index, std::uintptr_t value) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr || !ValidWordIndex(w, index)) return FALSE;
  w->words[index] = value;
  return TRUE;
}

std::uintptr_t QueryWord(HWND hwnd, LONG index) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr) return 0;
  if (index == QWL_STYLE) return w->style;
  auto it = w->words.find(index);
  return it != w->words.end() ? it->second : 0;
}

}  // namespace

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value) {
  return SetWord(hwnd, index, value);
}
ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  return static_cast<ULONG>(QueryWord(hwnd, index));
}
BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* p) {
  return SetWord(hwnd, index, reinterpret_cast<std::uintptr_t>(p));
}
void* WinQueryWindowPtr(HWND hwnd, LONG index) {
  return reinterpret_cast<void*>(QueryWord(hwnd, index));
}

BOOL WinSetFocus(HWND, HWND hwnd) {
  HWND previous;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    if (hwnd && FindWindowLocked(hwnd) == nullptr) return FALSE;
    previous = Wm().focus;
    if (previous == hwnd) return TRUE;
    Wm().focus = hwnd;
  }
  if (previous) WinSendMsg(previous, WM_SETFOCUS, MPFROMHWND(hwnd), FALSE);
  if (hwnd) WinSendMsg(hwnd, WM_SETFOCUS, MPFROMHWND(previous), TRUE);
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  return FindWindowLocked(Wm().focus) != nullptr ? Wm().focus : NULLHANDLE;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  return w != nullptr ? w->queue->hab : NULLHANDLE;
}

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, const void* pbParam) {
  if (pbParam == nullptr && cbParam > 0) return FALSE;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(hwnd);
    if (w == nullptr) return FALSE;
    const auto* bytes = static_cast<const BYTE*>(pbParam);
    w->presParams[id].assign(bytes, bytes + cbParam);
    if (IsVisibleLocked(w)) InvalidateLocked(w, {0, 0, w->cx, w->cy}, true);
  }
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, id, 0);
  return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id, ULONG cbBuf, void* pbBuf) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr) return 0;
  auto it = w->presParams.find(id);
  if (it == w->presParams.end()) return 0;
  ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(it->second.size()));
  if (n > 0 && pbBuf != nullptr) std::memcpy(pbBuf, it->second.data(), n);
  return pbBuf != nullptr ? n : 0;
}
