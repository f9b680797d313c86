// Update regions, WM_PAINT, and the presentation spaces of windows. Any thread may draw into,
// invalidate and update any window; a thread that does not own the window never waits for the
// owner: it adds to the update region and wakes the owner's queue, and the owner paints.
//
// A window's drawing is clipped to its ancestors, to the siblings above it and to its own
// children (children are always clipped, whatever WS_CLIPCHILDREN says), so a parent's paint
// never covers a child.
#include <map>
#include <unordered_map>

#include "gpi/gpi.h"
#include "pm/window_manager.h"

namespace pmhost {
namespace {

struct PsRecord {
  std::shared_ptr<Surface> surface;
  HWND topLevel;
};

std::mutex psLock;
std::unordered_map<std::uint32_t, PsRecord> psRecords;

// Surface locks held by this thread, counted, so that a thread may hold two presentation
// spaces on one top-level window (a paint that also uses WinGetPS) without locking itself out.
thread_local std::map<Surface*, int> heldSurfaces;

}  // namespace

void AcquireSurface(Surface* surface) {
  if (heldSurfaces[surface]++ == 0) surface->lock.lock();
}

bool ReleaseSurface(Surface* surface) {
  auto it = heldSurfaces.find(surface);
  if (it == heldSurfaces.end()) return false;
  if (--it->second == 0) {
    heldSurfaces.erase(it);
    surface->lock.unlock();
    return true;
  }
  return false;
}

namespace {

RECTL SurfaceRectLocked(const Window* w) {
  POINTL o = SurfaceOriginLocked(w);
  return {o.x, o.y, o.x + w->cx, o.y + w->cy};
}

std::vector<RECTL> VisibleAreaLocked(const Window* w) {
  if (!IsVisibleLocked(w)) return {};
  RECTL area = SurfaceRectLocked(w);
  for (const Window* a = w; a->parent != nullptr; a = a->parent) {
    area = Intersect(area, SurfaceRectLocked(a->parent));
  }
  if (IsEmpty(area)) return {};
  std::vector<RECTL> visible{area};
  for (const Window* a = w; a->parent != nullptr; a = a->parent) {
    const std::vector<Window*>& siblings = a->parent->children;
    bool above = false;
    for (const Window* s : siblings) {
      if (s == a) {
        above = true;
      } else if (above && (s->style & WS_VISIBLE)) {
        Subtract(visible, SurfaceRectLocked(s));
      }
    }
  }
  for (const Window* child : w->children) {
    if (child->style & WS_VISIBLE) Subtract(visible, SurfaceRectLocked(child));
  }
  return visible;
}

std::string FontNameSizeLocked(const Window* w) {
  for (; w != nullptr; w = w->parent) {
    auto it = w->presParams.find(PP_FONTNAMESIZE);
    if (it != w->presParams.end()) {
      const std::vector<BYTE>& bytes = it->second;
      std::string font(bytes.begin(), bytes.end());
      return font.substr(0, font.find('\0'));
    }
  }
  return {};
}

// A presentation space on the window, holding its surface's lock. `paint`: clip to the update
// region, which is taken from the window (validated) and returned in *paintRect.
HPS OpenWindowPS(HWND hwnd, bool paint, RECTL* paintRect) {
  PsTarget target;
  std::string font;
  std::shared_ptr<Surface> surface;
  HWND topLevel;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = CheckWindowLocked(hwnd, paint ? "WinBeginPaint" : "WinGetPS");
    if (w == nullptr) return NULLHANDLE;
    RECTL update{};
    if (paint) {
      update = Intersect(w->update, {0, 0, w->cx, w->cy});
      w->update = {};
      ++w->paintSerial;
      if (paintRect != nullptr) *paintRect = IsEmpty(update) ? RECTL{} : update;
    }
    Window* top = TopLevelOf(w);
    surface = top->surface;
    if (!surface) return NULLHANDLE;
    topLevel = top->self;
    POINTL origin = SurfaceOriginLocked(w);
    target.surface = surface.get();
    target.originX = origin.x;
    target.originY = origin.y;
    target.visible = VisibleAreaLocked(w);
    if (paint) {
      RECTL clip{update.xLeft + origin.x, update.yBottom + origin.y, update.xRight + origin.x,
                 update.yTop + origin.y};
      std::vector<RECTL> clipped;
      for (const RECTL& r : target.visible) {
        RECTL part = Intersect(r, clip);
        if (!IsEmpty(part)) clipped.push_back(part);
      }
      target.visible.swap(clipped);
    }
    target.windowId = w->id;
    font = FontNameSizeLocked(w);
  }
  target.fontNameSize = font.c_str();
  HPS hps = CreateWindowPS(target);
  if (!hps) return NULLHANDLE;
  {
    std::lock_guard<std::mutex> guard(psLock);
    psRecords[hps.value] = {surface, topLevel};
  }
  AcquireSurface(surface.get());
  return hps;
}

BOOL CloseWindowPS(HPS hps) {
  PsRecord record;
  {
    std::lock_guard<std::mutex> guard(psLock);
    auto it = psRecords.find(hps.value);
    if (it == psRecords.end()) return FALSE;
    record = std::move(it->second);
    psRecords.erase(it);
  }
  // Ending the space may still write pels, so it happens while the lock is held.
  DestroyWindowPS(hps);
  // An inner space on a surface this thread still holds leaves its area to the outer one's end,
  // so the display may flush on this thread without waiting for the surface.
  if (ReleaseSurface(record.surface.get())) Display().SurfaceChanged(record.topLevel);
  return TRUE;
}

}  // namespace

void InvalidateLocked(Window* w, const RECTL& area, bool includeChildren) {
  if (!IsVisibleLocked(w)) return;
  RECTL part = Intersect(area, {0, 0, w->cx, w->cy});
  if (IsEmpty(part)) return;
  w->update = Union(w->update, part);
  w->queue->Wake();
  if (!includeChildren) return;
  for (Window* child : w->children) {
    InvalidateLocked(child,
                     {part.xLeft - child->x, part.yBottom - child->y, part.xRight - child->x,
                      part.yTop - child->y},
                     true);
  }
}

HWND FindPaintLocked(const MessageQueue* q) {
  Window* best = nullptr;
  int bestDepth = 0;
  Wm().windows.ForEach([&](Window* w) {
    if (w->queue.get() != q || IsEmpty(w->update) || w->destroying || !IsVisibleLocked(w)) return;
    int depth = 0;
    for (const Window* a = w; a->parent != nullptr; a = a->parent) ++depth;
    if (best == nullptr || depth < bestDepth) {
      best = w;
      bestDepth = depth;
    }
  });
  return best != nullptr ? best->self : NULLHANDLE;
}

void PaintOne(HWND hwnd) {
  unsigned serial;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(hwnd);
    if (w == nullptr || w->queue->thread != std::this_thread::get_id()) return;
    serial = w->paintSerial;
  }
  CallWindowProc(hwnd, WM_PAINT, 0, 0);
  // A procedure that does not paint still validates, or it would be asked again forever.
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  if (w != nullptr && w->paintSerial == serial) w->update = {};
}

void PaintNowOnOwner(HWND hwnd) {
  std::vector<HWND> pending;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* root = FindWindowLocked(hwnd);
    if (root == nullptr) return;
    std::vector<Window*> stack{root};
    while (!stack.empty()) {
      Window* w = stack.back();
      stack.pop_back();
      if (!IsEmpty(w->update) && IsVisibleLocked(w)) pending.push_back(w->self);
      for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
    }
  }
  for (HWND h : pending) PaintOne(h);
}

}  // namespace pmhost

using namespace pmhost;

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  WindowScope w(hwnd, "WinInvalidateRect");
  if (!w) return FALSE;
  InvalidateLocked(w.get(), prcl != nullptr ? *prcl : RECTL{0, 0, w->cx, w->cy},
                   fIncludeChildren != 0);
  return TRUE;
}

BOOL WinUpdateWindow(HWND hwnd) {
  std::shared_ptr<MessageQueue> owner;
  {
    WindowScope w(hwnd, "WinUpdateWindow");
    if (!w) return FALSE;
    owner = w->queue;
  }
  if (owner->thread == std::this_thread::get_id()) {
    PaintNowOnOwner(hwnd);
  } else {
    owner->Wake();  // the owner paints when it next looks at its queue
  }
  return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS, RECTL* prclPaint) {
  if (prclPaint != nullptr) *prclPaint = RECTL{};
  return OpenWindowPS(hwnd, true, prclPaint);
}

BOOL WinEndPaint(HPS hps) {
  return CloseWindowPS(hps);
}

HPS WinGetPS(HWND hwnd) {
  return OpenWindowPS(hwnd, false, nullptr);
}

BOOL WinReleasePS(HPS hps) {
  return CloseWindowPS(hps);
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  return GpiFillRectIndex(hps, prcl, lColor);
}
