// The window tree: creating, destroying, finding and querying windows. Where windows are and
// whether they show is in window_position.cpp; their words, text and focus, and presentation
// parameters have files of their own.
#include <algorithm>
#include <cstring>

#include "pm/window_manager.h"

namespace pmhost {

WindowManagerState& Wm() {
  // Never destroyed: threads and the display may still look at it while the process ends.
  static WindowManagerState* state = new WindowManagerState;
  return *state;
}

// The caller must hold Wm().lock. If no display has been set by the first use, a headless one is
// made and kept.
DisplayDriver& DisplayLocked() {
  WindowManagerState& wm = Wm();
  if (!wm.display) {
    wm.display = CreateHeadlessDisplay(&WindowInputSink());
  }
  return *wm.display;
}

// The lock covers only the lookup, not the call then made on the driver. A caller that already
// holds it must use DisplayLocked, since the mutex cannot be taken twice.
DisplayDriver& Display() {
  std::lock_guard<std::mutex> guard(Wm().lock);
  return DisplayLocked();
}

Window* FindWindowLocked(HWND hwnd) {
  Window* w = Wm().windows.Get(hwnd.value);
  // The handle must equal the window's own, not merely lead to an occupied table entry.
  return (w != nullptr && w->self == hwnd) ? w : nullptr;
}

// Use this where a missing window is the caller's error, as it reports the failure;
// FindWindowLocked stays silent and suits handles that may rightly have gone.
Window* CheckWindowLocked(HWND hwnd, const char* call) {
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr) FailCall("pm", PMERR_INVALID_HWND, call, "no window", hwnd.value);
  return w;
}

bool IsOwnerThread(const Window* w) {
  return w->queue->thread == std::this_thread::get_id();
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

// Adds up the offsets from the window to its top-level window, whose own position is left out
// because the surface starts there. A button at (10,5) in a panel at (20,30) of a top-level window
// at (100,100) gives (30,35).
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

// The list runs from the bottom of the z-order to the top. Object windows get the top-level list
// here although they are not in it, so code that relies on finding the window must test
// IsObjectWindow first.
std::vector<Window*>& SiblingsOf(Window* w) {
  return w->parent != nullptr ? w->parent->children : Wm().topLevels;
}

void Unlink(Window* w) {
  std::vector<Window*>& siblings = SiblingsOf(w);
  // A window that is not in the list leaves it unchanged, which lets WinDestroyWindow call this
  // for object windows as well.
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
    // Inserting before the sibling puts the window just below it: with [A, B, C] and C on top,
    // placing D behind C gives [A, B, D, C].
    siblings.insert(at, w);
  } else {
    siblings.push_back(w);
  }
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
  // DestroySurface is the deleter, so the surface lives until its last holder lets go, even if its
  // window is destroyed earlier.
  return std::shared_ptr<Surface>(surface, DestroySurface);
}

namespace {

void CollectPreOrder(Window* w, std::vector<HWND>& out) {
  out.push_back(w->self);
  for (Window* child : w->children) CollectPreOrder(child, out);
}

}  // namespace

// Gives the key under which a class is stored. A pointer value of the form 0xFFFFnnnn is a class
// number, not an address, and must be recognised before the text is read: 0xFFFF0003 becomes "#3".
// Null gives an empty key, which WindowClassRegister refuses.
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
  // Registering a key again overwrites its entry in place. Windows made earlier keep the procedure
  // they copied, but their windowClass points to this entry, so they see the new cbWindowData.
  Wm().classes[key] = {key, pfnWndProc, flStyle, cbWindowData};
  return TRUE;
}

}  // namespace pmhost

using namespace pmhost;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  return WindowClassRegister(pszClassName, pfnWndProc, flStyle, cbWindowData);
}

// Builds the window under the lock, then releases it to tell the display and run the window
// procedure. The calling thread's queue becomes the window's, which makes that thread the owner.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID) {
  std::shared_ptr<MessageQueue> queue = CurrentQueueShared();
  if (!queue) {
    FailCall("pm", PMERR_INVALID_HMQ, "WinCreateWindow", "no message queue on this thread", 0);
    return NULLHANDLE;
  }
  bool topLevel = hwndParent == HWND_DESKTOP;
  bool objectWindow = hwndParent == HWND_OBJECT;
  std::shared_ptr<Surface> surface;
  // The surface is made before the window exists, so a failure leaves nothing to undo. A top-level
  // window without area starts with none and gets it from WinSetWindowPos.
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
    if (cls == Wm().classes.end()) {
      FailCall("pm", PMERR_INVALID_PARAMETER, "WinCreateWindow", "unknown window class",
               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pszClass)));
      return NULLHANDLE;
    }
    Window* parent = nullptr;
    if (!topLevel && !objectWindow) {
      parent = CheckWindowLocked(hwndParent, "WinCreateWindow");
      // WinDestroyWindow has already listed the children of a window being destroyed. A child
      // added now would be missed and keep a pointer to a deleted parent.
      if (parent == nullptr || parent->destroying) return NULLHANDLE;
    }
    auto* w = new Window;
    w->self = HWND{Wm().windows.Add(w)};
    // Without a handle the window can simply be deleted, as no list refers to it yet.
    if (!w->self) {
      delete w;
      return NULLHANDLE;
    }
    w->parent = parent;
    w->owner = objectWindow ? HWND_OBJECT : hwndOwner;
    w->id = id;
    w->windowClass = &cls->second;
    // Each window has its own copy of the procedure, so WinSubclassWindow changes one window and
    // not its class.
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
  // The display learns of the window before WM_CREATE, so the procedure may already move, size or
  // retitle it there.
  if (topLevel) Display().AddTopLevel(hwnd, surface, place, pszName != nullptr ? pszName : "");

  // A nonzero answer to WM_CREATE refuses the window. It is then destroyed in the normal way and
  // receives WM_DESTROY too.
  if (CallWindowProc(hwnd, WM_CREATE, MPFROMP(pCtlData), 0) != 0) {
    WinDestroyWindow(hwnd);
    return NULLHANDLE;
  }
  if (cx > 0 && cy > 0) {
    CallWindowProc(hwnd, WM_SIZE, 0, MPFROM2SHORT(static_cast<SHORT>(cx), static_cast<SHORT>(cy)));
  }
  return hwnd;
}

// Works in three steps: mark the whole subtree under the lock, send WM_DESTROY without it, then
// take the lock again to remove and delete. Only the owner thread may do this.
BOOL WinDestroyWindow(HWND hwnd) {
  std::vector<HWND> doomed;
  {
    WindowScope w(hwnd, "WinDestroyWindow");
    // The mark makes a second call for the same window, such as one from its WM_DESTROY handler,
    // return FALSE instead of starting over.
    if (!w || w->destroying) return FALSE;
    if (!IsOwnerThread(w.get())) {
      FailCall("pm", PMERR_NOT_OWNER, "WinDestroyWindow", "not the owner thread of window",
               hwnd.value);
      return FALSE;
    }
    // Handles are collected rather than pointers, because window procedures run before the list is
    // used again and each window must be looked up anew.
    CollectPreOrder(w.get(), doomed);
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
      // This must come before Unlink and the deletion, while the window's place and parent can
      // still be read.
      InvalidateLocked(w->parent, RectInParent(w), true);
    }
    // Only the root of the subtree is unlinked; the lists holding its descendants are deleted
    // along with their parents.
    Unlink(w);
    for (HWND h : doomed) {
      Window* gone = FindWindowLocked(h);
      if (gone == nullptr) continue;
      // Moved out so that no surface is destroyed under the lock; these references end when the
      // function returns, after the display has dropped the window.
      if (gone->surface) surfaces.push_back(std::move(gone->surface));
      // The focus is cleared directly, without a WM_SETFOCUS to anyone.
      if (Wm().focus == h) Wm().focus = NULLHANDLE;
      Wm().windows.Remove(h.value);
      delete gone;
    }
  }
  if (wasTopLevel) Display().RemoveTopLevel(hwnd);
  return TRUE;  // the surfaces go when the last presentation space on them is released
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  WindowScope w(hwnd, "WinSubclassWindow");
  if (!w) return nullptr;
  if (pfnwp == nullptr) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return nullptr;
  }
  PFNWP previous = w->proc;
  w->proc = pfnwp;
  return previous;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  const std::vector<Window*>* children = &Wm().topLevels;
  if (hwndParent != HWND_DESKTOP) {
    Window* parent = CheckWindowLocked(hwndParent, "WinWindowFromID");
    if (parent == nullptr) return NULLHANDLE;
    children = &parent->children;
  }
  // The search runs from the top of the z-order down, so of several children with the same id the
  // topmost is returned. Deeper descendants are not searched.
  for (auto it = children->rbegin(); it != children->rend(); ++it) {
    if ((*it)->id == id) return (*it)->self;
  }
  return NULLHANDLE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  WindowScope scope(hwnd, "WinQueryWindow");
  if (!scope) return NULLHANDLE;
  Window* w = scope.get();
  if (cmd == QW_PARENT) {
    if (w->parent != nullptr) return w->parent->self;
    return IsObjectWindow(w) ? HWND_OBJECT : HWND_DESKTOP;
  }
  // The owner is stored as a handle, so one that has since been destroyed is answered with
  // NULLHANDLE.
  if (cmd == QW_OWNER) return FindWindowLocked(w->owner) != nullptr ? w->owner : NULLHANDLE;
  if (cmd == QW_TOP || cmd == QW_BOTTOM) {
    if (w->children.empty()) return NULLHANDLE;
    return cmd == QW_TOP ? w->children.back()->self : w->children.front()->self;
  }
  if (cmd == QW_NEXT || cmd == QW_PREV) {
    // An object window is in no sibling list, so the search below would end at end() and the steps
    // from there would be invalid.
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
  WindowScope w(hwnd, "WinQueryWindowUShortId");
  return w ? w->id : 0;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  return FindWindowLocked(hwnd) != nullptr ? TRUE : FALSE;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
  WindowScope w(hwnd, "WinQueryAnchorBlock");
  return w ? w->queue->hab : NULLHANDLE;
}
