#include "gpi/presentation_space.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "display/surface.h"
#include "last_error.h"

namespace pmhost::gpi {
namespace {

// The device's pel rectangles that a space may draw into, in image rows (top-down).
void ClipToVisible(cairo_t* cr, const PresentationSpace& ps, LONG imageHeight) {
  cairo_new_path(cr);
  for (const RECTL& r : ps.visible) {
    if (r.xLeft >= r.xRight || r.yBottom >= r.yTop) continue;
    cairo_rectangle(cr, r.xLeft, imageHeight - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
  }
  cairo_clip(cr);
}

cairo_t* NewContext(cairo_surface_t* target, const PresentationSpace& ps, LONG imageHeight) {
  cairo_t* cr = cairo_create(target);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (ps.isWindow) ClipToVisible(cr, ps, imageHeight);
  // Pels with the origin at the space's lower left and y up.
  cairo_translate(cr, ps.originX, imageHeight - ps.originY);
  cairo_scale(cr, 1.0, -1.0);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  return cr;
}

// Contexts of window spaces that have ended, kept for the next space on the same place: the
// panel and the clock get a new space every second, and making a context with its clip costs
// more than the little drawing done with it. A context is taken again only for the same target,
// origin and visible area, so its clip and transformation are right; the rest of its state
// (source, font, path, fill rule) every drawing call sets for itself.
class IdleContexts {
 public:
  cairo_t* Take(cairo_surface_t* target, const PresentationSpace& ps, LONG height) {
    std::lock_guard guard(lock_);
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
      if (it->target != target || it->originX != ps.originX || it->originY != ps.originY ||
          it->height != height || it->visible != ps.visible)
        continue;
      cairo_t* cr = it->cr;
      idle_.erase(it);
      cairo_new_path(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      return cr;
    }
    return nullptr;
  }

  void Keep(cairo_t* cr, const PresentationSpace& ps) {
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(cr);
      return;
    }
    std::vector<cairo_t*> dropped;
    {
      std::lock_guard guard(lock_);
      // A context whose surface nobody else holds any longer is of no more use.
      std::erase_if(idle_, [&](const Idle& i) {
        if (cairo_surface_get_reference_count(i.target) > 1) return false;
        dropped.push_back(i.cr);
        return true;
      });
      if (idle_.size() == kKept) {
        dropped.push_back(idle_.front().cr);
        idle_.erase(idle_.begin());
      }
      idle_.push_back(Idle{cr, ps.crTarget, ps.originX, ps.originY,
                           cairo_image_surface_get_height(ps.crTarget), ps.visible});
    }
    for (cairo_t* old : dropped) cairo_destroy(old);
  }

 private:
  static constexpr std::size_t kKept = 4;
  struct Idle {
    cairo_t* cr;
    cairo_surface_t* target;
    LONG originX, originY, height;
    std::vector<RECTL> visible;
  };
  std::mutex lock_;
  std::vector<Idle> idle_;  // oldest first
};

IdleContexts& Idle() {
  static auto* idle = new IdleContexts;  // lives as long as the process
  return *idle;
}

}  // namespace

PresentationSpace::~PresentationSpace() {
  if (!cr) return;
  if (isWindow) {
    Idle().Keep(cr, *this);
  } else {
    cairo_destroy(cr);
  }
}

// A graphics handle's generation starts at 1.
constexpr HandleRules kGraphicsHandleRules{0, 1, false, false};

SharedHandleTable<PresentationSpace>& SpaceTable() {
  static auto* table = new SharedHandleTable<PresentationSpace>(HandleKind::kPresentationSpace,
                                                                kGraphicsHandleRules);
  return *table;
}

SharedHandleTable<DeviceContext>& DeviceContextTable() {
  static auto* table =
      new SharedHandleTable<DeviceContext>(HandleKind::kDeviceContext, kGraphicsHandleRules);
  return *table;
}

SharedHandleTable<Bitmap>& BitmapTable() {
  static auto* table = new SharedHandleTable<Bitmap>(HandleKind::kBitmap, kGraphicsHandleRules);
  return *table;
}

SpaceScope::SpaceScope(HPS hps, bool lockBitmap) : ps_(SpaceTable().Find(hps.value)) {
  if (!ps_) {
    FailCall("gpi", PMERR_INVALID_HPS, "presentation space call", "no presentation space",
             hps.value);
    return;
  }
  psLock_ = std::unique_lock(ps_->lock);
  bitmap_ = ps_->bitmap;
  if (bitmap_ && lockBitmap) bitmapLock_ = std::unique_lock(bitmap_->lock);
}

cairo_t* SpaceScope::Context() {
  PresentationSpace& ps = *ps_;
  cairo_surface_t* target = nullptr;
  LONG height = 0;
  if (ps.isWindow) {
    if (ps.surface) {
      target = ps.surface->image;
      height = ps.surface->height;
    }
  } else if (bitmap_) {
    target = bitmap_->image;
    height = bitmap_->height;
  }
  if (!target) return nullptr;
  // A resized surface gets a new image; the context follows it.
  if (ps.crTarget != target) {
    if (ps.cr) cairo_destroy(ps.cr);
    ps.cr = ps.isWindow ? Idle().Take(target, ps, height) : nullptr;
    if (!ps.cr) ps.cr = NewContext(target, ps, height);
    ps.crTarget = target;
  }
  return ps.cr;
}

void SpaceScope::MarkDrawn(double x0, double y0, double x1, double y1) {
  PresentationSpace& ps = *ps_;
  if (!ps.isWindow || !ps.surface) return;
  RECTL area{static_cast<LONG>(std::floor(x0)) + ps.originX,
             static_cast<LONG>(std::floor(y0)) + ps.originY,
             static_cast<LONG>(std::ceil(x1)) + ps.originX,
             static_cast<LONG>(std::ceil(y1)) + ps.originY};
  for (const RECTL& r : ps.visible) {
    RECTL clipped{std::max(area.xLeft, r.xLeft), std::max(area.yBottom, r.yBottom),
                  std::min(area.xRight, r.xRight), std::min(area.yTop, r.yTop)};
    if (clipped.xLeft < clipped.xRight && clipped.yBottom < clipped.yTop)
      ps.surface->MarkDirty(clipped);
  }
}

bool SpaceScope::FindPels(Pels* pels) {
  PresentationSpace& ps = *ps_;
  if (ps.isWindow) {
    if (!ps.surface) return false;
    pels->image = ps.surface->image;
    pels->originX = ps.originX;
    pels->originY = ps.originY;
    pels->clip = ps.visible;
  } else {
    if (!bitmap_) return false;
    pels->image = bitmap_->image;
    pels->wholeBitmap = RECTL{0, 0, bitmap_->width, bitmap_->height};
    pels->clip = std::span(&pels->wholeBitmap, 1);
  }
  return true;
}

// Whole pels are written directly: it is what Cairo writes for a rectangle on the pel grid in
// an opaque colour, without building a path and compositing it, which costs far more when it
// runs once a second with cold caches.
void SpaceScope::FillPels(const RECTL& area, ULONG rgb) {
  Pels pels;
  if (!FindPels(&pels)) return;
  cairo_surface_t* image = pels.image;
  const LONG width = cairo_image_surface_get_width(image);
  const LONG height = cairo_image_surface_get_height(image);
  const RECTL wanted{
      std::max(area.xLeft + pels.originX, LONG{0}), std::max(area.yBottom + pels.originY, LONG{0}),
      std::min(area.xRight + pels.originX, width), std::min(area.yTop + pels.originY, height)};
  if (wanted.xLeft >= wanted.xRight || wanted.yBottom >= wanted.yTop) return;
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const std::uint32_t pel = 0xFF000000u | (rgb & 0xFFFFFFu);
  for (const RECTL& r : pels.clip) {
    const RECTL part{std::max(wanted.xLeft, r.xLeft), std::max(wanted.yBottom, r.yBottom),
                     std::min(wanted.xRight, r.xRight), std::min(wanted.yTop, r.yTop)};
    if (part.xLeft >= part.xRight || part.yBottom >= part.yTop) continue;
    for (LONG y = part.yBottom; y < part.yTop; ++y) {
      auto* row =
          reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(height - 1 - y) * stride);
      std::fill(row + part.xLeft, row + part.xRight, pel);
    }
    cairo_surface_mark_dirty_rectangle(image, part.xLeft, height - part.yTop,
                                       part.xRight - part.xLeft, part.yTop - part.yBottom);
    if (ps_->isWindow) ps_->surface->MarkDirty(part);
  }
}

// A glyph's mask, as FillPels does for rectangles: an opaque colour through an all-or-nothing
// mask is what Cairo's compositing writes too.
void SpaceScope::FillMask(LONG left, LONG top, int width, int height, const unsigned char* covered,
                          ULONG rgb) {
  Pels pels;
  if (width <= 0 || height <= 0 || !FindPels(&pels)) return;
  cairo_surface_t* image = pels.image;
  const LONG imageWidth = cairo_image_surface_get_width(image);
  const LONG imageHeight = cairo_image_surface_get_height(image);
  // The mask in image pels, lower left origin, right and top exclusive.
  const RECTL wanted{std::max(left + pels.originX, LONG{0}),
                     std::max(top + pels.originY - height + 1, LONG{0}),
                     std::min(left + pels.originX + width, imageWidth),
                     std::min(top + pels.originY + 1, imageHeight)};
  if (wanted.xLeft >= wanted.xRight || wanted.yBottom >= wanted.yTop) return;
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const std::uint32_t pel = 0xFF000000u | (rgb & 0xFFFFFFu);
  const LONG firstRowY = top + pels.originY;  // image y of the mask's first row
  const LONG firstColumnX = left + pels.originX;
  for (const RECTL& r : pels.clip) {
    const RECTL part{std::max(wanted.xLeft, r.xLeft), std::max(wanted.yBottom, r.yBottom),
                     std::min(wanted.xRight, r.xRight), std::min(wanted.yTop, r.yTop)};
    if (part.xLeft >= part.xRight || part.yBottom >= part.yTop) continue;
    for (LONG y = part.yBottom; y < part.yTop; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(imageHeight - 1 - y) *
                                                              stride);
      const unsigned char* maskRow =
          covered + static_cast<size_t>(firstRowY - y) * static_cast<size_t>(width);
      for (LONG x = part.xLeft; x < part.xRight; ++x)
        if (maskRow[x - firstColumnX]) row[x] = pel;
    }
    cairo_surface_mark_dirty_rectangle(image, part.xLeft, imageHeight - part.yTop,
                                       part.xRight - part.xLeft, part.yTop - part.yBottom);
  }
}

void SpaceScope::MarkPathDrawn(bool stroke) {
  if (!ps_->isWindow || !ps_->cr) return;
  double x0, y0, x1, y1;
  if (stroke) {
    cairo_stroke_extents(ps_->cr, &x0, &y0, &x1, &y1);
  } else {
    cairo_fill_extents(ps_->cr, &x0, &y0, &x1, &y1);
  }
  // Extents come in user space, where y may run either way round.
  MarkDrawn(std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1, std::max(y0, y1) + 1);
}

ULONG ColorRgb(LONG color, bool rgb) {
  return rgb ? static_cast<ULONG>(color) & 0xFFFFFF : GpiColorToRgb(color);
}

void SetSourceColor(cairo_t* cr, LONG color, bool rgbColor) {
  const ULONG rgb = ColorRgb(color, rgbColor);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

}  // namespace pmhost::gpi

using pmhost::gpi::Bitmap;
using pmhost::gpi::BitmapTable;
using pmhost::gpi::DeviceContextTable;
using pmhost::gpi::PresentationSpace;
using pmhost::gpi::SpaceTable;

namespace pmhost {

HPS CreateWindowPS(const PsTarget& target) {
  if (!target.surface) return NULLHANDLE;
  auto ps = std::make_shared<PresentationSpace>();
  ps->isWindow = true;
  ps->surface = target.surface;
  ps->originX = target.originX;
  ps->originY = target.originY;
  ps->visible = target.visible;
  ps->windowId = target.windowId;
  gpi::ParseFontNameSize(target.fontNameSize, &ps->defaultFont);
  return HPS{SpaceTable().Add(std::move(ps))};
}

void DestroyWindowPS(HPS hps) {
  auto ps = SpaceTable().Find(hps.value);
  if (ps && ps->isWindow) SpaceTable().Remove(hps.value);
}

}  // namespace pmhost

HPS GpiCreatePS(HAB, HDC hdc, const SIZEL*, ULONG flOptions) {
  auto ps = std::make_shared<PresentationSpace>();
  if (flOptions & GPIA_ASSOC) {
    if (!DeviceContextTable().Find(hdc.value)) return NULLHANDLE;
    ps->hdc = hdc.value;
  }
  return HPS{SpaceTable().Add(std::move(ps))};
}

BOOL GpiDestroyPS(HPS hps) {
  auto ps = SpaceTable().Find(hps.value);
  if (!ps || ps->isWindow) return FALSE;  // window spaces belong to the window manager
  return SpaceTable().Remove(hps.value) ? TRUE : FALSE;
}

BOOL GpiAssociate(HPS hps, HDC hdc) {
  pmhost::gpi::SpaceScope scope(hps);
  if (!scope || scope.ps().isWindow) return FALSE;
  PresentationSpace& ps = scope.ps();
  if (!hdc) {
    // Leaving the device context also gives up the bitmap selected on it.
    ps.hdc = 0;
    ps.hbitmap = 0;
    ps.bitmap.reset();
    return TRUE;
  }
  if (ps.hdc || !DeviceContextTable().Find(hdc.value)) return FALSE;
  ps.hdc = hdc.value;
  return TRUE;
}
