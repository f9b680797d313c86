/*
 * Creates, resizes and destroys the Cairo image behind a window and keeps the bounds of what
 * changed in it. The dirty rectangle counts from the lower left while image rows count from the
 * top, so code that touches rows has to flip them. A new or resized surface starts wholly dirty,
 * which makes the display show all of it.
 */
#include "display/surface.h"

#include <algorithm>
#include <cstring>

namespace pmhost {
namespace {

constexpr double kPaleGray = 204.0 / 255.0;

cairo_surface_t* NewPaleGrayImage(LONG width, LONG height) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked for.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, kPaleGray, kPaleGray, kPaleGray);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  return image;
}

}  // namespace

void Surface::MarkDirty(const RECTL& area) {
  // On a 100 x 50 surface, {-10, 40, 20, 60} is cut to {0, 40, 20, 50}.
  RECTL clipped{std::max<LONG>(area.xLeft, 0), std::max<LONG>(area.yBottom, 0),
                std::min(area.xRight, width), std::min(area.yTop, height)};
  if (clipped.xLeft >= clipped.xRight || clipped.yBottom >= clipped.yTop) return;
  // Empty bounds are replaced, not merged: a union with {0, 0, 0, 0} would stretch the area to the
  // origin.
  if (dirty.xLeft >= dirty.xRight || dirty.yBottom >= dirty.yTop) {
    dirty = clipped;
    return;
  }
  dirty.xLeft = std::min(dirty.xLeft, clipped.xLeft);
  dirty.yBottom = std::min(dirty.yBottom, clipped.yBottom);
  dirty.xRight = std::max(dirty.xRight, clipped.xRight);
  dirty.yTop = std::max(dirty.yTop, clipped.yTop);
}

Surface* CreateSurface(LONG width, LONG height) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* image = NewPaleGrayImage(width, height);
  if (!image) return nullptr;
  auto* surface = new Surface;
  surface->image = image;
  surface->width = width;
  surface->height = height;
  surface->dirty = RECTL{0, 0, width, height};
  return surface;
}

void ResizeSurface(Surface* surface, LONG width, LONG height) {
  if (!surface || width <= 0 || height <= 0) return;
  std::lock_guard guard(surface->lock);
  if (width == surface->width && height == surface->height) return;
  cairo_surface_t* image = NewPaleGrayImage(width, height);
  if (!image) return;  // Keeps the old picture rather than losing the window's pixels.

  // Image rows run top-down, so keeping the lower-left part means aligning the bottom rows.
  cairo_surface_t* old = surface->image;
  // Finishes pending drawing before the bytes are read directly.
  cairo_surface_flush(old);
  const int keepWidth = std::min(width, surface->width);
  const int keepHeight = std::min(height, surface->height);
  const int oldStride = cairo_image_surface_get_stride(old);
  const int newStride = cairo_image_surface_get_stride(image);
  const unsigned char* from = cairo_image_surface_get_data(old);
  unsigned char* to = cairo_image_surface_get_data(image);
  // Row 0 here is the bottom one. Growing from 100 to 120 rows moves old row 99 to 119 and old row
  // 0 to 20; the top 20 rows stay pale gray.
  for (int row = 0; row < keepHeight; ++row) {
    std::memcpy(to + static_cast<size_t>(height - 1 - row) * newStride,
                from + static_cast<size_t>(surface->height - 1 - row) * oldStride,
                static_cast<size_t>(keepWidth) * 4);
  }
  // Cairo has to be told that the pixels were changed without it.
  cairo_surface_mark_dirty(image);
  cairo_surface_destroy(old);
  surface->image = image;
  surface->width = width;
  surface->height = height;
  surface->dirty = RECTL{0, 0, width, height};
}

// The mutex goes with the surface, so nobody may hold or await it here.
void DestroySurface(Surface* surface) {
  if (!surface) return;
  cairo_surface_destroy(surface->image);
  delete surface;
}

}  // namespace pmhost
