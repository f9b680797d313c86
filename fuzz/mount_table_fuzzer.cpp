// The kernel's mount table (/proc/self/mountinfo): every mount read has an absolute mount point
// and a type; the mount holding a path is over it; the automatic drives start with the root,
// list each device once and are at most C: to Z:.
#include <set>

#include "fuzz_check.h"
#include "kernel/mount_table.h"

using namespace pmhost::kernel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<MountEntry> mounts = ParseMountInfo(AsText(data, size));
  for (const MountEntry& m : mounts) {
    FUZZ_CHECK(!m.mountPoint.empty() && m.mountPoint.front() == '/', "a relative mount point");
    FUZZ_CHECK(!m.fsType.empty(), "a mount without a type");
    const MountEntry* holder = MountHolding(mounts, m.mountPoint);
    FUZZ_CHECK(holder != nullptr && IsPathPrefix(holder->mountPoint, m.mountPoint),
               "a mount point held by a mount that is not over it");
    const std::string name = DriverName(m.fsType);
    FUZZ_CHECK(name.size() == m.fsType.size() || name == "FAT" || name == "NTFS",
               "a driver name of another size");
  }

  const auto drives = AutomaticDriveMounts(mounts, [](const std::string&) { return true; });
  FUZZ_CHECK(drives.size() <= 24, "more drives than C: to Z:");
  std::set<std::pair<unsigned, unsigned>> devices;
  for (std::size_t i = 0; i < drives.size(); ++i) {
    const MountEntry& m = *drives[i];
    FUZZ_CHECK((i == 0) == (m.mountPoint == "/"), "the root file system is not C:");
    FUZZ_CHECK(i == 0 || IsLocalDiskFileSystem(m.fsType), "a drive that is no local disk");
    FUZZ_CHECK(devices.insert({m.major, m.minor}).second, "a device listed twice");
    FUZZ_CHECK(MountHolding(mounts, m.mountPoint) == &m, "a drive hidden by a later mount");
  }
  return 0;
}
