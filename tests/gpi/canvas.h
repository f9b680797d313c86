// A window-style presentation space on a surface of its own, and pel reading, for drawing tests.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/surface.h"
#include "gpi/gpi.h"

namespace gpitest {

inline constexpr std::uint32_t kPaleGray = 0xCCCCCC;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kDarkCyan = 0x008080;
inline constexpr std::uint32_t kRed = 0xFF0000;

class Canvas {
 public:
  // A `width` x `height` window at (originX, originY) on a surface big enough for it.
  Canvas(LONG width, LONG height, LONG originX = 0, LONG originY = 0, ULONG windowId = 42,
         const char* font = "8.Helv")
      : originX_(originX), originY_(originY) {
    surface_ = pmhost::CreateSurface(originX + width + 3, originY + height + 3);
    pmhost::PsTarget target;
    target.surface = surface_;
    target.originX = originX;
    target.originY = originY;
    target.visible = {RECTL{originX, originY, originX + width, originY + height}};
    target.windowId = windowId;
    target.fontNameSize = font;
    hps_ = pmhost::CreateWindowPS(target);
  }
  // A window at (originX, originY) on a `surfaceWidth` x `surfaceHeight` surface, of which only
  // `visible` (surface pels) may be drawn into, as when siblings above cover part of it. The
  // surface starts with nothing dirty.
  Canvas(LONG surfaceWidth, LONG surfaceHeight, LONG originX, LONG originY,
         std::vector<RECTL> visible)
      : originX_(originX), originY_(originY) {
    surface_ = pmhost::CreateSurface(surfaceWidth, surfaceHeight);
    surface_->dirty = RECTL{};
    pmhost::PsTarget target;
    target.surface = surface_;
    target.originX = originX;
    target.originY = originY;
    target.visible = std::move(visible);
    hps_ = pmhost::CreateWindowPS(target);
  }
  ~Canvas() {
    pmhost::DestroyWindowPS(hps_);
    pmhost::DestroySurface(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HPS hps() const { return hps_; }
  pmhost::Surface* surface() const { return surface_; }

  // 0xRRGGBB of the pel at window coordinates (x, y), y up.
  std::uint32_t Pel(LONG x, LONG y) const { return SurfacePel(x + originX_, y + originY_); }

  std::uint32_t SurfacePel(LONG x, LONG y) const {
    cairo_surface_flush(surface_->image);
    const unsigned char* data = cairo_image_surface_get_data(surface_->image);
    const int stride = cairo_image_surface_get_stride(surface_->image);
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + (surface_->height - 1 - y) * stride);
    return row[x] & 0xFFFFFF;
  }

  // Every pel of the surface, its unused byte included, top row first.
  std::vector<std::uint32_t> SurfacePels() const {
    cairo_surface_flush(surface_->image);
    const unsigned char* data = cairo_image_surface_get_data(surface_->image);
    const int stride = cairo_image_surface_get_stride(surface_->image);
    std::vector<std::uint32_t> pels;
    for (LONG y = 0; y < surface_->height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      pels.insert(pels.end(), row, row + surface_->width);
    }
    return pels;
  }

  // The window's pels as text, top row first: '.' for `background`, '#' for anything else.
  std::string Picture(LONG width, LONG height, std::uint32_t background = kPaleGray) const {
    std::string out;
    for (LONG y = height - 1; y >= 0; --y) {
      for (LONG x = 0; x < width; ++x) out += Pel(x, y) == background ? '.' : '#';
      out += '\n';
    }
    return out;
  }

 private:
  LONG originX_, originY_;
  pmhost::Surface* surface_ = nullptr;
  HPS hps_{};
};

}  // namespace gpitest
