// The drawing journal: when PMSHELL_JOURNAL names a file, every text drawn is appended to it as
// one line, so tests and reviewers can read what the windows show without looking at pels.
#pragma once

#include <string>
#include <string_view>

#include "os2def.h"

namespace pmhost {

// Appends `text <window> <x> <y> <colour index> "<string>"`. `window` is a window's id or
// "memory". A quote, a backslash or a control character in the string is written as a backslash
// escape (\", \\, \xNN), so every entry stays one line. Does nothing without PMSHELL_JOURNAL.
void JournalText(const std::string& window, LONG x, LONG y, LONG color, std::string_view text);

}  // namespace pmhost
