// Glyph images: each glyph of a font drawn once by Cairo, through the same scaled font and
// transformation as a space's text, and kept as a mask of whole pels that later texts copy onto the
// pels in their colour. A panel draws the same few dozen characters every second; putting a small
// mask costs far less than Cairo's text path, which sets up clipping, compositing and its own
// glyph lookup for every string, with cold caches each time.
//
// Pels stay exactly those Cairo's text path writes: fonts draw without antialiasing, so a
// glyph's coverage is all or nothing and the text's opaque colour either replaces a pel or leaves
// it. A glyph whose coverage is not all or nothing, or that reaches past the room it is drawn in,
// gets no image, and its text is drawn by Cairo as before. Glyph origins are whole pels (whole
// starts, and hinted whole-pel advances), so one image per glyph serves every place; text.cpp
// checks that before it uses the images.
//
// Threads: any thread may draw text. One mutex guards the table and is held only to find and to
// add images, never while Cairo or a surface is used, so it nests inside any other lock
// without ordering trouble. Images are never changed or freed once added, so a found image is
// read without the lock. The table holds at most kGlyphImageLimit images (a few dozen
// kilobytes); past that, further glyphs are drawn by Cairo each time.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <vector>

namespace pmhost::gpi {

inline constexpr std::size_t kGlyphImageLimit = 512;

struct GlyphImage {
  // The mask's top left pel relative to the glyph's origin, in image pels (x right, y down).
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> covered;  // width x height, rows top-down; nonzero = ink
};

// The images of `count` glyphs of `font` (which lives as long as the process), made where
// missing. Returns false, with `images` unspecified, when some glyph has none.
bool FindGlyphImages(cairo_scaled_font_t* font, const cairo_glyph_t* glyphs, int count,
                     std::vector<const GlyphImage*>* images);

}  // namespace pmhost::gpi
