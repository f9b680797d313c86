// For tests only: text drawn by Cairo's own text path instead of from glyph images, so that a
// test can show both give the same pels.
#pragma once

#include <cstddef>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

// Applies to every text drawn after the call, on any thread.
void DrawTextThroughCairo(bool on);
// How many glyph images the process holds.
std::size_t GlyphImagesMade();

}  // namespace pmhost

PMHOST_API_END
