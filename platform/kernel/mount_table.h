// The kernel's mount table (/proc/self/mountinfo) and the drive letters made from it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;        // the directory of the file system that is mounted here
  std::string mountPoint;  // where it is mounted
  std::string fsType;
  std::string source;
};

// Lines that do not have the mountinfo shape are left out.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// True when `dir` is `path` or one of its parents, compared component by component.
bool IsPathPrefix(std::string_view dir, std::string_view path);

// The mount that holds `path`: the longest mount point over it; of equal ones the later, which
// hides the earlier.
const MountEntry* MountHolding(const std::vector<MountEntry>& mounts, std::string_view path);

bool IsLocalDiskFileSystem(std::string_view fsType);
bool IsNetworkFileSystem(std::string_view fsType);
// The file-system driver's name that callers see: FAT, HPFS, JFS, NTFS, else the Linux name in
// capitals (EXT4, XFS, BTRFS).
std::string DriverName(std::string_view fsType);

// The mounts that become drives without a drive file, in drive order: the root file system
// first (C:), then each other local disk file system once, in the order of the table. Pseudo,
// network, loop and read-only image mounts are left out, and so are further mounts of a device
// already listed (bind mounts, btrfs subvolumes). `isDirectory` keeps out mounted files.
std::vector<const MountEntry*> AutomaticDriveMounts(
    const std::vector<MountEntry>& mounts,
    const std::function<bool(const std::string&)>& isDirectory);

}  // namespace pmhost::kernel

PMHOST_API_END
