// OS/2 paths ("c:\tools\wplumars.cfg") and Linux paths, translated through a drive map.
#pragma once

#include <sys/stat.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/machine.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

// The current drive and, per drive, the current directory from its root without a leading
// backslash ("tools\mail"; empty for the root).
struct CurrentDirectories {
  ULONG drive = 3;
  std::array<std::string, 26> dirs;
};

// The drive and the components from its root that an OS/2 path names: a drive letter in either
// case or the current drive, from the root or from the drive's current directory; forward
// slashes count as backslashes, doubled separators as one, "." and ".." are applied (never above
// the root). ERROR_INVALID_DRIVE when the drive does not exist.
APIRET SplitOs2Path(std::string_view os2Path, const DriveMap& map,
                    const CurrentDirectories& current, ULONG* drive,
                    std::vector<std::string>* components);

// The status of a path that exists as given, which a caller that asks for it then need not
// query again.
struct FoundStatus {
  bool found = false;
  struct stat status {};
};

// The Linux path of `components` under `dir`: each component that exists is matched without
// regard to case; the first one that does not keeps the case given, and so do those after it.
std::string MatchComponents(const std::string& dir, const std::vector<std::string>& components,
                            FoundStatus* found = nullptr);

APIRET TranslateOs2Path(std::string_view os2Path, const DriveMap& map,
                        const CurrentDirectories& current, std::string* linuxPath,
                        FoundStatus* found = nullptr);

// The drive whose directory is the longest prefix of an absolute Linux path, and the rest of the
// path under it with backslashes. False when no drive holds the path.
bool TranslateLinuxPath(std::string_view linuxPath, const DriveMap& map, ULONG* drive,
                        std::string* relative);

// "C:\" + relative.
std::string Os2PathOf(ULONG drive, const std::string& relative);

// The process-wide state: the current machine's drive map and the current directories made
// from it. When the map changes, the current directories start again from the working
// directory.
struct PathState {
  std::shared_ptr<const DriveMap> map;
  CurrentDirectories current;
};
PathState CurrentPaths();

// An OS/2 path of the system's code as a Linux path.
APIRET ResolveOs2Path(PCSZ os2Path, std::string* linuxPath, FoundStatus* found = nullptr);

}  // namespace pmhost::kernel

PMHOST_API_END
