// Width of a text in the font of a presentation space, as the platform places its characters.
#pragma once

#include "os2def.h"

// Pels from the first character's start to the end of the last; 0 for an empty text. Texts
// longer than 15 characters are measured over their first 15.
LONG MeasureTextWidth(HPS hps, POINTL start, const char* text, LONG count);
