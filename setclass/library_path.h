// The full OS/2 path of the class library in the current directory.
#pragma once

#include <string>
#include <string_view>

#include "os2def.h"

namespace setclass {

// The longest path that the shell takes, without its terminating zero.
inline constexpr std::size_t kMaxLibraryPath = 511;

// Drive letter (small), colon, backslash, the directory, backslash, "wplumars.dll". In the root
// directory the two backslashes would meet; the path carries one. Empty when it is too long.
std::string JoinLibraryPath(ULONG driveNumber, std::string_view directory);

// From the current drive and its current directory.
std::string CurrentLibraryPath();

}  // namespace setclass
