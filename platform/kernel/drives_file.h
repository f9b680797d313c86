// The user's drive map, $PMSHELL_HOME/drives: lines "c = /", "d = /home"; # starts a comment.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

struct DrivesFile {
  std::array<std::optional<std::string>, 26> dirs;  // index 0 = A:
  std::vector<std::string> errors;                  // "file:line: what is wrong", one per bad line
};

// Bad lines are reported and left out; the good ones still count.
DrivesFile ParseDrivesFile(std::string_view text, const std::string& fileName);

// Letters C: to Z: in either case; 0 for anything else.
unsigned DriveNumberFromLetter(std::string_view letter);

}  // namespace pmhost::kernel

PMHOST_API_END
