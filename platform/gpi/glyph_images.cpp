#include "gpi/glyph_images.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "gpi/text_testing.h"

namespace pmhost::gpi {
namespace {

struct GlyphKey {
  cairo_scaled_font_t* font;
  unsigned long index;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const {
    return std::hash<const void*>()(key.font) ^ (key.index * 0x9E3779B97F4A7C15u);
  }
};

class GlyphTable {
 public:
  std::size_t Size() {
    std::lock_guard guard(lock_);
    return images_.size();
  }

  const GlyphImage* Find(const GlyphKey& key) {
    std::lock_guard guard(lock_);
    auto found = images_.find(key);
    return found == images_.end() ? nullptr : &found->second;
  }

  // The image kept for `key`: `image`, or the one another thread added first; null when the
  // table is full. Nodes never move, so the address stays good.
  const GlyphImage* Add(const GlyphKey& key, GlyphImage&& image) {
    std::lock_guard guard(lock_);
    if (auto found = images_.find(key); found != images_.end()) return &found->second;
    if (images_.size() >= kGlyphImageLimit) return nullptr;
    return &images_.emplace(key, std::move(image)).first->second;
  }

 private:
  std::mutex lock_;
  std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash> images_;
};

GlyphTable& Table() {
  static auto* table = new GlyphTable;  // lives as long as the process, like the fonts
  return *table;
}

// Draws the glyph alone in black on white, with its origin on a whole pel of an image as big as
// the font's largest advance and height with an em of room on every side, and keeps the pels it
// covered. The image has the spaces' format, so Cairo composites it as it does their text.
// No image when ink reaches the edge (it may go on past it) or covers a pel only in part.
std::optional<GlyphImage> MakeImage(cairo_scaled_font_t* font, unsigned long index) {
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(font, &extents);
  const int ascent = static_cast<int>(std::ceil(std::fabs(extents.ascent)));
  const int em = ascent + static_cast<int>(std::ceil(std::fabs(extents.descent)));
  const int room = em + 2;
  const int width = static_cast<int>(std::ceil(std::fabs(extents.max_x_advance))) + 2 * room;
  const int height = em + 2 * room;
  const int originX = room, originY = room + ascent;

  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(picture);
  unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  if (data) std::memset(data, 0xFF, static_cast<std::size_t>(stride) * height);
  cairo_surface_mark_dirty(picture);
  cairo_t* cr = cairo_create(picture);
  // The spaces' transformation (y up) moved to a whole pel, which the font's glyphs expect.
  cairo_translate(cr, originX, originY);
  cairo_scale(cr, 1.0, -1.0);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_scaled_font(cr, font);
  cairo_set_source_rgb(cr, 0, 0, 0);
  const cairo_glyph_t glyph{index, 0, 0};
  cairo_show_glyphs(cr, &glyph, 1);
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(picture);

  int left = width, right = -1, top = height, bottom = -1;
  bool wholePels = drawn && data;
  for (int y = 0; wholePels && y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = row[x] & 0xFFFFFFu;
      if (rgb == 0xFFFFFFu) continue;
      if (rgb != 0 || x == 0 || y == 0 || x == width - 1 || y == height - 1) {
        wholePels = false;
        break;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  std::optional<GlyphImage> image;
  if (wholePels) {
    image.emplace();
    if (right >= left) {
      image->left = left - originX;
      image->top = top - originY;
      image->width = right - left + 1;
      image->height = bottom - top + 1;
      image->covered.reserve(static_cast<std::size_t>(image->width) * image->height);
      for (int y = top; y <= bottom; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = left; x <= right; ++x) image->covered.push_back((row[x] & 0xFFFFFFu) == 0);
      }
    }
  }
  cairo_surface_destroy(picture);
  return image;
}

}  // namespace

bool FindGlyphImages(cairo_scaled_font_t* font, const cairo_glyph_t* glyphs, int count,
                     std::vector<const GlyphImage*>* images) {
  GlyphTable& table = Table();
  images->resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const GlyphKey key{font, glyphs[i].index};
    const GlyphImage* image = table.Find(key);
    if (!image) {
      // Made without the lock: Cairo takes locks of its own.
      std::optional<GlyphImage> made = MakeImage(font, glyphs[i].index);
      if (!made) return false;
      image = table.Add(key, std::move(*made));
      if (!image) return false;
    }
    (*images)[static_cast<std::size_t>(i)] = image;
  }
  return true;
}

}  // namespace pmhost::gpi

std::size_t pmhost::GlyphImagesMade() {
  return gpi::Table().Size();
}
