// Text put from glyph images gives exactly the pels of Cairo's own text path, for every
// character the panel and the clock show, in their fonts at scale 1 and 2, in a window space
// (also clipped by siblings) and in the clock's memory bitmap.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"
#include "gpi/text_testing.h"
#include "memory_space.h"

namespace {

using gpitest::Canvas;

// The figures (one decimal, thousands and beyond, exponents), the labels, the drive names, the
// clock's time and date, and a few signs besides.
const char* const kTexts[] = {
    "0123456789",     ".-:%/+",        "kKMGe",         "MEM SFS ASS CPU", "abcdefghijklm:",
    "nopqrstuvwxyz:", "ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "-12346",          "1234.5k",
    "12:07",          "16-12-26",      "1e+12",
};

// The clock's engraving: three colours drawn over one another, one pel apart.
void DrawEngraved(HPS hps, const char* text) {
  const LONG count = static_cast<LONG>(std::strlen(text));
  const struct {
    POINTL at;
    LONG color;
  } layers[] = {{{2, 4}, CLR_WHITE}, {{4, 2}, CLR_BLACK}, {{3, 3}, CLR_DARKCYAN}};
  for (const auto& layer : layers) {
    GpiSetColor(hps, layer.color);
    ASSERT_EQ(GpiCharStringAt(hps, &layer.at, count, text), GPI_OK);
  }
}

// What `draw` returns when text goes through Cairo's text path, and when it is put from glyph
// images.
template <class Draw>
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> BothWays(Draw draw) {
  pmhost::DrawTextThroughCairo(true);
  auto direct = draw();
  pmhost::DrawTextThroughCairo(false);
  auto fromImages = draw();
  return {direct, fromImages};
}

std::size_t InkPels(const std::vector<std::uint32_t>& pels, std::uint32_t background) {
  std::size_t ink = 0;
  for (std::uint32_t pel : pels) ink += (pel & 0xFFFFFF) != background;
  return ink;
}

// Selects a transformable font of `face` with an em of `em` pels, as the clock does.
void SelectFont(HPS hps, const char* face, LONG em) {
  FATTRS attrs{};
  attrs.usRecordLength = sizeof attrs;
  std::strcpy(attrs.szFacename, face);
  attrs.lMaxBaselineExt = 20;
  attrs.fsFontUse = FATTR_FONTUSE_TRANSFORMABLE;
  GpiCreateLogFont(hps, nullptr, 1, &attrs);
  GpiSetCharSet(hps, 1);
  const SIZEF box{MAKEFIXED(em, 0), MAKEFIXED(em, 0)};
  GpiSetCharBox(hps, &box);
}

struct PanelFont {
  const char* name;
  LONG width;  // room for the longest text
  LONG height;
};

TEST(GlyphImages, PanelTextInAWindowHasCairosPels) {
  const PanelFont fonts[] = {{"8.Helv", 140, 20}, {"16.Helv", 280, 40}};  // scale 1 and 2
  const std::size_t madeBefore = pmhost::GlyphImagesMade();
  for (const PanelFont& font : fonts) {
    for (const char* text : kTexts) {
      SCOPED_TRACE(std::string(font.name) + " \"" + text + "\"");
      auto [direct, fromImages] = BothWays([&] {
        Canvas canvas(font.width, font.height, 3, 2, 42, font.name);
        DrawEngraved(canvas.hps(), text);
        return canvas.SurfacePels();
      });
      EXPECT_GT(InkPels(direct, gpitest::kPaleGray), 20u);
      EXPECT_TRUE(direct == fromImages);
    }
  }
  EXPECT_GT(pmhost::GlyphImagesMade(), madeBefore) << "no text was put from glyph images";
}

// Siblings above the window leave it a frame of two parts, which cut through the glyphs.
TEST(GlyphImages, ClippedTextHasCairosPels) {
  for (LONG em : {11, 21}) {
    SCOPED_TRACE("em " + std::to_string(em));
    auto [direct, fromImages] = BothWays([&] {
      Canvas canvas(300, 60, 5, 4, {RECTL{5, 4, 37, 64}, RECTL{41, 11, 300, 17}});
      SelectFont(canvas.hps(), "Helv", em);
      for (const char* text : {"0123456789.-:", "MEM SFS ASS CPU kMG"})
        DrawEngraved(canvas.hps(), text);
      return canvas.SurfacePels();
    });
    EXPECT_GT(InkPels(direct, gpitest::kPaleGray), 20u);
    EXPECT_TRUE(direct == fromImages);
  }
}

// The clock's bitmap, with its bold font at its time and date sizes.
TEST(GlyphImages, ClockTextInABitmapHasCairosPels) {
  const LONG boxes[] = {19, 12, 38, 24};  // time and date, at scale 1 and 2
  const BITMAPINFOHEADER2 header = gpitest::Header24(160, 48);
  const std::vector<BYTE> gray(160 * 48 * 3, 0xCC);
  for (LONG box : boxes) {
    for (const char* text : kTexts) {
      SCOPED_TRACE("box " + std::to_string(box) + " \"" + text + "\"");
      auto [direct, fromImages] = BothWays([&] {
        gpitest::MemorySpace clock(header, gray.data());
        SelectFont(clock.hps, "Helv Bold", box);
        DrawEngraved(clock.hps, text);
        std::vector<BYTE> bits(gray.size());
        GpiQueryBitmapBits(clock.hps, 0, 48, bits.data(), &header);
        return std::vector<std::uint32_t>(bits.begin(), bits.end());
      });
      EXPECT_GT(InkPels(direct, 0xCC), 20u);
      EXPECT_TRUE(direct == fromImages);
    }
  }
}

}  // namespace
