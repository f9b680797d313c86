// The clock picture's size: 64 rows of 64 blue-green-red pels, bottom row first, and the byte
// that fills a pale-gray picture, the panel's background. The clock, the mail animation's file
// format and the build-time tools that draw and encode that animation share these.
#pragma once

#include "os2def.h"

inline constexpr LONG CLOCK_SIZE = 64;
inline constexpr ULONG CLOCK_PIXELS_SIZE = CLOCK_SIZE * CLOCK_SIZE * 3;
inline constexpr BYTE CLOCK_BACKGROUND_BYTE = 0xCC;
