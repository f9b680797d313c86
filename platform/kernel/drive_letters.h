// Automatic drive letters that stay put. Without a drive file the letters come from the mount
// table, whose order changes with every mount and boot; a letter that moved would make a path
// saved by letter (a registered class library, a mailbox in the settings) name another disk, and
// the panel would measure one disk against another's size. So a mount point keeps the letter it
// first got, and a letter once given is not given to another mount point: for the life of the
// process strictly, and across runs through the letters that earlier runs remembered, which are
// given up only when no other letter is left.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

// Index 0 is A:; each letter names the mount point it belongs to.
using DriveLetterMap = std::array<std::optional<std::string>, 26>;

class DriveLetters {
 public:
  // Letters from earlier runs, preferred for their mount points.
  void Remember(const DriveLetterMap& earlier);

  // The letters of the mount points present now; the first one, the root file system, is C:.
  // A mount point for which no letter is left gets none.
  DriveLetterMap Assign(const std::vector<std::string>& mountPoints);

  // What the next run should remember: every letter given in this process, and the earlier
  // runs' letters that have not been given up.
  DriveLetterMap Remembered() const;

 private:
  DriveLetterMap given_;
  DriveLetterMap earlier_;
};

// The remembered letters as lines of the drive file's form ("d = /home"); mount points that the
// form cannot hold (a '#' or a line break in the name, blanks at an end) are left out.
std::string FormatDriveLetters(const DriveLetterMap& letters);

}  // namespace pmhost::kernel

PMHOST_API_END
