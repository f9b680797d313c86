// Hosting calls that are not part of the window system's interface: choosing the display and
// snapshots for the shell.
#include <algorithm>

#include "pm/window_manager.h"

namespace pmhost {
namespace {

// Picks the display driver that the window manager runs on, passes a few shell requests to it, and
// writes PNG pictures of top-level windows. The driver and its kind are shared state, replaced
// together under the window manager's lock, while drivers are created and ended outside it. A
// snapshot gathers its windows under that lock, then copies each picture under the surface's own
// lock.
struct SnapshotPart {
  std::shared_ptr<Surface> surface;
  LONG x = 0, y = 0;  // desktop pels, lower-left
};

// Copies a surface's picture; the copy is a plain image that needs no lock.
cairo_surface_t* CopyOf(Surface* surface) {
  // The surface lock is counted per thread, so this also works while the calling thread has a
  // presentation space open on the same window.
  AcquireSurface(surface);
  cairo_surface_t* copy =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface->width, surface->height);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, surface->image, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  ReleaseSurface(surface);
  return copy;
}

}  // namespace

DisplayKind StartDisplay(DisplayKind kind, std::string* error) {
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    // Once top-level windows exist the running display stays, so the kind returned may differ from
    // the one requested, with no error set.
    if (Wm().display && !Wm().topLevels.empty()) return Wm().displayKind;
  }
  std::unique_ptr<DisplayDriver> driver;
  DisplayKind chosen = DisplayKind::kHeadless;
  if (kind == DisplayKind::kX11 || kind == DisplayKind::kWayland) {
    std::string why;
    driver = kind == DisplayKind::kX11 ? CreateX11Display(&WindowInputSink(), &why)
                                       : CreateWaylandDisplay(&WindowInputSink(), &why);
    if (driver) {
      chosen = kind;
    } else if (error != nullptr) {
      *error = why;
    }
  }
  // Serves both a headless request and a failed connection; in the second case the caller gets
  // kHeadless along with the reason in *error.
  if (!driver) driver = CreateHeadlessDisplay(&WindowInputSink());
  std::unique_ptr<DisplayDriver> previous;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    previous = std::move(Wm().display);
    Wm().display = std::move(driver);
    Wm().displayKind = chosen;
  }
  // No top-level window is left to use the previous driver; ending it closes its connection.
  previous.reset();
  return chosen;
}

std::vector<RECTL> QueryMonitors() {
  return Display().Monitors();
}

void SettleDisplay() {
  Display().Settle();
}

void SetTopLevelUndecorated(HWND topLevel, bool undecorated) {
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(topLevel);
    // Unknown handles and child windows are ignored silently.
    if (w == nullptr || w->parent != nullptr) return;
  }
  Display().SetUndecorated(topLevel, undecorated);
}

void SetTopLevelAbove(HWND topLevel, bool above) {
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(topLevel);
    if (w == nullptr || w->parent != nullptr) return;
  }
  Display().SetAbove(topLevel, above);
}

bool WriteSnapshot(const HWND* topLevels, int count, const char* pngPath, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (pngPath == nullptr || topLevels == nullptr || count <= 0) {
    return fail("no window or no file named for the snapshot");
  }
  std::vector<SnapshotPart> parts;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    for (int i = 0; i < count; ++i) {
      Window* w = FindWindowLocked(topLevels[i]);
      // Windows that are gone, are children or have no surface are left out; the snapshot fails
      // only when none remains.
      if (w == nullptr || w->parent != nullptr || !w->surface) continue;
      // The shared pointer keeps the surface alive if its window is destroyed after the lock is
      // released.
      parts.push_back({w->surface, w->x, w->y});
    }
  }
  if (parts.empty()) return fail(std::string("no window to take a snapshot of for ") + pngPath);

  cairo_surface_t* picture;
  if (parts.size() == 1) {
    picture = CopyOf(parts[0].surface.get());
  } else {
    // Several windows are laid out as on the desktop, in a picture just big enough for them.
    LONG left = parts[0].x, bottom = parts[0].y, right = left, top = bottom;
    for (const SnapshotPart& p : parts) {
      left = std::min(left, p.x);
      bottom = std::min(bottom, p.y);
      right = std::max(right, p.x + p.surface->width);
      top = std::max(top, p.y + p.surface->height);
    }
    picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, right - left, top - bottom);
    cairo_t* cr = cairo_create(picture);
    for (const SnapshotPart& p : parts) {
      cairo_surface_t* copy = CopyOf(p.surface.get());
      LONG height = cairo_image_surface_get_height(copy);
      // Desktop y grows upward, cairo's downward. With 100x50 at (10, 20) and 100x80 at (60, 40),
      // the picture is 150x100 and they land at (0, 50) and (50, 0). Later windows cover earlier
      // ones.
      cairo_set_source_surface(cr, copy, p.x - left, top - (p.y + height));
      cairo_paint(cr);
      cairo_surface_destroy(copy);
    }
    cairo_destroy(cr);
  }
  // If the picture itself could not be created, cairo reports that here too.
  cairo_status_t status = cairo_surface_write_to_png(picture, pngPath);
  cairo_surface_destroy(picture);
  if (status != CAIRO_STATUS_SUCCESS) {
    return fail(std::string("cannot write ") + pngPath + ": " + cairo_status_to_string(status));
  }
  return true;
}

}  // namespace pmhost
