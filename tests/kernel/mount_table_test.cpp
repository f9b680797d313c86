/*
 * Feeds fixed mountinfo text to the parser and passes the resulting entries on to the choice of
 * automatic drives and to the search for the mount that holds a path. No real mount is read, so
 * the results are the same on any machine. The order of the lines matters: a later mount on the
 * same point hides the earlier one.
 */
#include "kernel/mount_table.h"

#include <gtest/gtest.h>

#include <set>

using namespace pmhost::kernel;

namespace {

// A desktop's mount table: a btrfs root with a /home subvolume, a bind mount of the root
// device, an EFI partition, a second disk, and the usual pseudo, network, loop, image and
// container mounts.
constexpr const char* kMountInfo =
    "21 1 0:32 /@ / rw,relatime shared:1 - btrfs /dev/nvme0n1p2 rw,subvol=/@\n"
    "22 21 0:20 / /proc rw,nosuid - proc proc rw\n"
    "23 21 0:21 / /sys rw,nosuid - sysfs sysfs rw\n"
    "24 21 0:5 / /dev rw,nosuid - devtmpfs udev rw\n"
    "25 21 0:32 /@home /home rw,relatime shared:2 - btrfs /dev/nvme0n1p2 rw,subvol=/@home\n"
    "26 21 259:1 / /boot/efi rw,relatime shared:3 - vfat /dev/nvme0n1p1 rw\n"
    "27 21 0:25 / /run rw - tmpfs tmpfs rw\n"
    "28 21 8:17 / /data\\040disk rw,relatime shared:4 - ext4 /dev/sdb1 rw\n"
    "29 21 0:32 /@/srv /srv/bound rw - btrfs /dev/nvme0n1p2 rw\n"
    "30 21 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "31 21 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "32 21 7:1 / /mnt/image rw - ext4 /dev/loop1 rw\n"
    "33 21 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
    "34 21 8:33 /hosts /etc/hosts rw - ext4 /dev/sdc1 rw\n"
    "35 28 8:17 / /data\\040disk/again rw - ext4 /dev/sdb1 rw\n"
    "36 21 8:49 / /backup rw - xfs /dev/sdd1 rw\n"
    "37 21 8:65 / /backup rw - ext4 /dev/sde1 rw\n"  // hides the one before
    "garbage line\n";

TEST(MountTable, ParsesFieldsAndUndoesEscapes) {
  const auto mounts = ParseMountInfo(kMountInfo);
  // Ids 21 to 37 make 17 entries; the garbage line is skipped without spoiling the rest.
  ASSERT_EQ(mounts.size(), 17u);
  EXPECT_EQ(mounts[0].mountPoint, "/");
  EXPECT_EQ(mounts[0].root, "/@");
  EXPECT_EQ(mounts[0].fsType, "btrfs");
  EXPECT_EQ(mounts[0].source, "/dev/nvme0n1p2");
  EXPECT_EQ(mounts[0].major, 0u);
  EXPECT_EQ(mounts[0].minor, 32u);
  // The text holds a backslash and 040, octal for 32, which is a space.
  EXPECT_EQ(mounts[7].mountPoint, "/data disk");
}

TEST(MountTable, AutomaticDrivesAreTheRootAndEachOtherLocalDiskOnce) {
  const auto mounts = ParseMountInfo(kMountInfo);
  // The callback answers whether a path is a directory, so /etc/hosts, a single file mounted from
  // a disk, gives no drive.
  const std::set<std::string> files = {"/etc/hosts"};
  const auto drives =
      AutomaticDriveMounts(mounts, [&](const std::string& path) { return !files.contains(path); });
  std::vector<std::string> points;
  for (const MountEntry* m : drives) points.push_back(m->mountPoint);
  // /home and /srv/bound share device 0:32 with the root, and the second mount of 8:17 repeats
  // /data disk. Loop, optical, network and pseudo mounts drop out, and /backup counts once.
  EXPECT_EQ(points, (std::vector<std::string>{"/", "/boot/efi", "/data disk", "/backup"}));
}

TEST(MountTable, NoRootMeansNoDrives) {
  const auto mounts = ParseMountInfo("28 21 8:17 / /data rw - ext4 /dev/sdb1 rw\n");
  // The callback accepts any path, so the missing root alone empties the result.
  EXPECT_TRUE(AutomaticDriveMounts(mounts, [](const std::string&) { return true; }).empty());
}

TEST(MountTable, MountHoldingPicksTheDeepestVisibleMount) {
  const auto mounts = ParseMountInfo(kMountInfo);
  EXPECT_EQ(MountHolding(mounts, "/home/someone")->mountPoint, "/home");
  // Whole components are compared: /homework begins with the letters of /home but is not inside
  // it.
  EXPECT_EQ(MountHolding(mounts, "/homework")->mountPoint, "/");
  EXPECT_EQ(MountHolding(mounts, "/backup/x")->fsType, "ext4");
}

TEST(MountTable, DriverNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"vfat", "FAT"},  {"msdos", "FAT"},   {"hpfs", "HPFS"},  {"jfs", "JFS"},
      {"ext4", "EXT4"}, {"btrfs", "BTRFS"}, {"ntfs3", "NTFS"}, {"fuse.sshfs", "FUSE.SSHFS"}};
  // Known types map to a fixed name, so ntfs3 loses its digit; fuse.sshfs is merely put in
  // capitals.
  for (const auto& [linuxName, os2] : cases) EXPECT_EQ(DriverName(linuxName), os2) << linuxName;
}

}  // namespace
