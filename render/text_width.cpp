#include "render/text_width.h"

#include <algorithm>
#include <iterator>

#include "gpi/gpi.h"

namespace {
constexpr LONG MAX_MEASURED_CHARS = 15;
}

LONG MeasureTextWidth(HPS hps, POINTL start, const char* text, LONG count) {
  count = std::clamp<LONG>(count, 0, MAX_MEASURED_CHARS);
  if (count == 0) return 0;
  // A failed query leaves every position at the start: the text then measures 0.
  POINTL positions[MAX_MEASURED_CHARS + 1];
  std::fill(std::begin(positions), std::end(positions), start);
  GpiQueryCharStringPosAt(hps, &start, 0, count, text, nullptr, positions);
  return positions[count].x - positions[0].x;
}
