// Lays a help panel out to a width: the heading, then paragraphs and list items broken into
// lines at spaces, every piece of text placed with the width its font measures. The layout knows
// nothing of windows: the viewer measures with its presentation space, tests and benchmarks
// with whatever they like.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_file.h"
#include "os2def.h"

namespace pmhost::help {

enum class HelpFont { kBody, kBold, kHeading };

// A piece of text at its place. Layout coordinates run down from the top of the page: `top` is
// the top of the piece's line, `baseline` where its text stands.
struct PlacedText {
  std::string text;  // UTF-8
  HelpFont font = HelpFont::kBody;
  std::uint16_t link = 0;  // the panel a click leads to; 0 for plain text
  LONG x = 0;
  LONG width = 0;
  LONG top = 0;
  LONG baseline = 0;
  LONG bottom = 0;
};

// A list item's bullet: a small square at this place.
struct PlacedBullet {
  LONG x = 0;
  LONG top = 0;  // of the square
};

struct PageLayout {
  std::vector<PlacedText> texts;
  std::vector<PlacedBullet> bullets;
  LONG height = 0;  // of the whole page, margins included
};

// The width of a text in a font, in pels.
using MeasureText = std::function<LONG(std::string_view utf8, HelpFont font)>;

// The fonts' line heights and the distance from a line's top to its baseline.
struct LayoutMetrics {
  LONG margin = 8;
  LONG bodyLine = 14;
  LONG bodyAscent = 11;
  LONG headingLine = 20;
  LONG headingAscent = 15;
  LONG paragraphGap = 6;
  LONG listIndent = 16;
  LONG bulletSize = 4;
};

PageLayout LayOutPanel(const std::string& heading, const std::vector<HelpBlock>& blocks, LONG width,
                       const MeasureText& measure, const LayoutMetrics& metrics = {});

}  // namespace pmhost::help
