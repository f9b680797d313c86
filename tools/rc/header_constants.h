// The integer constants that C++ headers define, as the resource script sees them: a script
// names styles, classes and ids by the same names as the code, so each number is written once.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace rc {

using Constants = std::map<std::string, std::int64_t>;

// Adds every `constexpr` integer, `#define NAME number` and `NAME = WinClassFromNumber(number)`
// of a header's text; other declarations are passed over. False, with *reason, when a name
// comes again with another value.
bool ReadHeaderConstants(const std::string& text, Constants* constants, std::string* reason);

}  // namespace rc
