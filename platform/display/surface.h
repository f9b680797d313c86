// A top-level window's pixels: one 24-bit Cairo image surface, the mutex that guards it and the
// bounds that changed since the display last showed them. The window manager creates one per
// top-level window, presentation spaces draw into it, the display driver flushes it.
//
// Lock order: the surface mutex is taken last. No other lock is taken while it is held and no
// window procedure is called while it is held.
#pragma once

#include <cairo.h>

#include <mutex>

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

struct Surface {
  cairo_surface_t* image = nullptr;  // CAIRO_FORMAT_RGB24, width x height
  LONG width = 0;
  LONG height = 0;
  std::mutex lock;
  // Changed area in surface pels, lower-left origin, right and top exclusive; empty when
  // xLeft >= xRight.
  RECTL dirty{};

  // Adds an area to the dirty bounds; the caller holds `lock`.
  void MarkDirty(const RECTL& area);
};

// Creates a surface filled with pale gray; null when the size is not positive or memory is short.
Surface* CreateSurface(LONG width, LONG height);
// Keeps the picture's lower-left part; the caller holds no lock on it.
void ResizeSurface(Surface* surface, LONG width, LONG height);
void DestroySurface(Surface* surface);

}  // namespace pmhost

PMHOST_API_END
