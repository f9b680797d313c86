#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "display/surface.h"
#include "gpi/presentation_space.h"

using pmhost::gpi::Bitmap;
using pmhost::gpi::SpaceScope;

namespace {

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return RECTL{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
               std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
}

bool IsEmpty(const RECTL& r) {
  return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
}

// Copies the pels of `area` (in target image pels, lower-left origin) from the source image,
// where source pel = target pel + offset. Both images are 32-bit, the area lies inside both, and
// they are different images. Only pels that differ are written, and the part that changed is
// returned (empty when none did): a clock whose picture changes by one lamp a second marks three
// rows dirty instead of sixty-four, and the display then looks at and sends only those.
RECTL CopyChangedPels(cairo_surface_t* target, LONG targetHeight, const RECTL& area,
                      cairo_surface_t* source, LONG sourceHeight, LONG offsetX, LONG offsetY) {
  const int targetStride = cairo_image_surface_get_stride(target);
  const int sourceStride = cairo_image_surface_get_stride(source);
  unsigned char* to = cairo_image_surface_get_data(target);
  const unsigned char* from = cairo_image_surface_get_data(source);
  const LONG width = area.xRight - area.xLeft;
  RECTL changed{area.xRight, area.yTop, area.xLeft, area.yBottom};
  for (LONG y = area.yBottom; y < area.yTop; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(to + static_cast<size_t>(targetHeight - 1 - y) *
                                                          targetStride) +
                area.xLeft;
    const auto* sourceRow =
        reinterpret_cast<const std::uint32_t*>(
            from + static_cast<size_t>(sourceHeight - 1 - (y + offsetY)) * sourceStride) +
        area.xLeft + offsetX;
    if (std::memcmp(row, sourceRow, static_cast<size_t>(width) * 4) == 0) continue;
    LONG first = 0, last = width;
    while (row[first] == sourceRow[first]) ++first;
    while (row[last - 1] == sourceRow[last - 1]) --last;
    std::memcpy(row + first, sourceRow + first, static_cast<size_t>(last - first) * 4);
    changed = RECTL{std::min(changed.xLeft, area.xLeft + first), std::min(changed.yBottom, y),
                    std::max(changed.xRight, area.xLeft + last), std::max(changed.yTop, y + 1)};
  }
  if (IsEmpty(changed)) return RECTL{};
  cairo_surface_mark_dirty_rectangle(target, changed.xLeft, targetHeight - changed.yTop,
                                     changed.xRight - changed.xLeft,
                                     changed.yTop - changed.yBottom);
  return changed;
}

// The same for a copy within one image, where source and target may overlap.
void MoveArea(cairo_surface_t* image, LONG height, const RECTL& area, LONG offsetX, LONG offsetY) {
  const int stride = cairo_image_surface_get_stride(image);
  unsigned char* pels = cairo_image_surface_get_data(image);
  const size_t rowBytes = static_cast<size_t>(area.xRight - area.xLeft) * 4;
  auto rowAt = [&](LONG y, LONG x) {
    return pels + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 4;
  };
  // Rows go in the order that reads each source row before it is overwritten.
  if (offsetY >= 0) {
    for (LONG y = area.yBottom; y < area.yTop; ++y)
      std::memmove(rowAt(y, area.xLeft), rowAt(y + offsetY, area.xLeft + offsetX), rowBytes);
  } else {
    for (LONG y = area.yTop - 1; y >= area.yBottom; --y)
      std::memmove(rowAt(y, area.xLeft), rowAt(y + offsetY, area.xLeft + offsetX), rowBytes);
  }
  cairo_surface_mark_dirty_rectangle(image, area.xLeft, height - area.yTop,
                                     area.xRight - area.xLeft, area.yTop - area.yBottom);
}

// The bitmap that a source space holds, looked up without holding the space's lock afterwards,
// so a copy never holds two spaces' locks at once.
std::shared_ptr<Bitmap> SourceBitmap(HPS hps) {
  SpaceScope scope(hps, false);
  return scope ? scope.bitmap() : nullptr;
}

}  // namespace

// Copies without stretching: the target rectangle's size is the size copied.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
               ULONG) {
  if (lRop != ROP_SRCCOPY || lCount < 3 || lCount > 4 || !aptlPoints) return GPI_ERROR;
  const POINTL& lowerLeft = aptlPoints[0];
  const POINTL& upperRight = aptlPoints[1];
  const POINTL& sourceLowerLeft = aptlPoints[2];
  const LONG width = upperRight.x - lowerLeft.x, height = upperRight.y - lowerLeft.y;
  if (lCount == 4 && (aptlPoints[3].x - sourceLowerLeft.x != width ||
                      aptlPoints[3].y - sourceLowerLeft.y != height))
    return GPI_ERROR;

  std::shared_ptr<Bitmap> source = SourceBitmap(hpsSource);
  if (!source) return GPI_ERROR;
  SpaceScope scope(hpsTarget, false);
  if (!scope) return GPI_ERROR;
  auto& ps = scope.ps();
  std::shared_ptr<Bitmap> targetBitmap = scope.bitmap();

  // The target's image, its size, where the space's origin lies on it and what it may touch.
  cairo_surface_t* target;
  LONG targetWidth, targetHeight, originX = 0, originY = 0;
  std::vector<RECTL> clip;
  if (ps.isWindow) {
    if (!ps.surface) return GPI_ERROR;
    target = ps.surface->image;
    targetWidth = ps.surface->width;
    targetHeight = ps.surface->height;
    originX = ps.originX;
    originY = ps.originY;
    clip = ps.visible;
  } else {
    if (!targetBitmap) return GPI_ERROR;
    target = targetBitmap->image;
    targetWidth = targetBitmap->width;
    targetHeight = targetBitmap->height;
    clip.push_back(RECTL{0, 0, targetWidth, targetHeight});
  }

  // Both bitmaps' pels are guarded by their own mutexes; the window surface by its owner.
  std::unique_lock<std::mutex> sourceLock(source->lock, std::defer_lock);
  std::unique_lock<std::mutex> targetLock;
  if (targetBitmap && targetBitmap != source) {
    targetLock = std::unique_lock(targetBitmap->lock, std::defer_lock);
    std::lock(sourceLock, targetLock);
  } else {
    sourceLock.lock();
  }

  const RECTL wanted{lowerLeft.x + originX, lowerLeft.y + originY, upperRight.x + originX,
                     upperRight.y + originY};
  const LONG offsetX = sourceLowerLeft.x - wanted.xLeft;
  const LONG offsetY = sourceLowerLeft.y - wanted.yBottom;
  const RECTL sourceBounds{-offsetX, -offsetY, source->width - offsetX, source->height - offsetY};
  const RECTL bounds =
      Intersect(Intersect(wanted, RECTL{0, 0, targetWidth, targetHeight}), sourceBounds);
  if (IsEmpty(bounds)) return GPI_OK;
  cairo_surface_flush(source->image);
  cairo_surface_flush(target);
  for (const RECTL& visible : clip) {
    const RECTL area = Intersect(bounds, visible);
    if (IsEmpty(area)) continue;
    if (target == source->image) {
      MoveArea(target, targetHeight, area, offsetX, offsetY);
      continue;
    }
    const RECTL changed = CopyChangedPels(target, targetHeight, area, source->image, source->height,
                                          offsetX, offsetY);
    if (ps.isWindow && !IsEmpty(changed)) ps.surface->MarkDirty(changed);
  }
  return GPI_OK;
}
