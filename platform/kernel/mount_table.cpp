/*
 * Reads mountinfo text into MountEntry records and chooses from them the mounts that become
 * drives. ParseMountInfo cuts each line into fields; MountHolding then answers which mount is in
 * effect at a path, and AutomaticDriveMounts uses it both to find the root and to drop hidden
 * mounts. The pointers handed out point into the caller's vector, so they last only while that
 * vector is left unchanged.
 */
#include "kernel/mount_table.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "kernel/text_scan.h"

namespace pmhost::kernel {

namespace {

// Skips leading spaces and moves *line past the field. At the end of the line it returns an empty
// field, which callers use as the sign that nothing is left.
std::string_view TakeField(std::string_view* line) {
  while (!line->empty() && line->front() == ' ') line->remove_prefix(1);
  const std::size_t end = line->find(' ');
  std::string_view field = line->substr(0, end);
  line->remove_prefix(end == std::string_view::npos ? line->size() : end);
  return field;
}

// "8:1" gives 8 and 1; "8:1x" fails because text is left over.
bool ParseDevice(std::string_view field, unsigned* major, unsigned* minor) {
  std::uint64_t a = 0, b = 0;
  if (!ScanUnsigned(&field, &a) || field.empty() || field.front() != ':') return false;
  field.remove_prefix(1);
  if (!ScanUnsigned(&field, &b) || !field.empty()) return false;
  *major = static_cast<unsigned>(a);
  *minor = static_cast<unsigned>(b);
  return true;
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  while (!text.empty()) {
    std::string_view line = TakeLine(&text);
    // id parent major:minor root mount-point options [optional fields...] - type source options
    TakeField(&line);
    TakeField(&line);
    MountEntry entry;
    if (!ParseDevice(TakeField(&line), &entry.major, &entry.minor)) continue;
    // Split first, unescape after: a space inside a name is written as \040, so "/mnt/my\040disk"
    // is still one field here.
    entry.root = UnescapeOctal(TakeField(&line));
    entry.mountPoint = UnescapeOctal(TakeField(&line));
    TakeField(&line);
    std::string_view field;
    // The number of optional fields varies and may be zero, so the lone "-" is the only mark of
    // where the type begins. An empty field means the line ended without it.
    do {
      field = TakeField(&line);
    } while (!field.empty() && field != "-");
    if (field != "-") continue;
    entry.fsType = std::string(TakeField(&line));
    entry.source = UnescapeOctal(TakeField(&line));
    if (entry.mountPoint.empty() || entry.mountPoint.front() != '/' || entry.fsType.empty()) {
      continue;
    }
    mounts.push_back(std::move(entry));
  }
  return mounts;
}

bool IsPathPrefix(std::string_view dir, std::string_view path) {
  // The root needs its own case, since the character after it in "/a" is not a slash.
  if (dir == "/") return path.starts_with('/');
  // "/mnt/c" is over "/mnt/c" and "/mnt/c/x" but not "/mnt/cd". The size test comes first so that
  // the index stays inside path.
  return path.starts_with(dir) && (path.size() == dir.size() || path[dir.size()] == '/');
}

const MountEntry* MountHolding(const std::vector<MountEntry>& mounts, std::string_view path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& m : mounts) {
    // >= rather than > lets the later of two mounts on the same point win.
    if (IsPathPrefix(m.mountPoint, path) &&
        (best == nullptr || m.mountPoint.size() >= best->mountPoint.size())) {
      best = &m;
    }
  }
  return best;
}

bool IsLocalDiskFileSystem(std::string_view fsType) {
  return OneOf(fsType,
               {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "vfat", "msdos", "exfat", "ntfs",
                "ntfs3", "fuseblk", "hpfs", "jfs", "zfs", "bcachefs", "reiserfs", "nilfs2"});
}

bool IsNetworkFileSystem(std::string_view fsType) {
  return OneOf(fsType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs",
                        "9p", "fuse.sshfs", "fuse.rclone", "davfs", "fuse.davfs2", "lustre", "gfs2",
                        "ocfs2", "virtiofs"});
}

std::string DriverName(std::string_view fsType) {
  // These two names do not follow from capitals alone; "ext4" simply becomes "EXT4" below.
  if (fsType == "vfat" || fsType == "msdos") return "FAT";
  if (fsType == "ntfs3") return "NTFS";
  std::string name(fsType);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

std::vector<const MountEntry*> AutomaticDriveMounts(
    const std::vector<MountEntry>& mounts,
    const std::function<bool(const std::string&)>& isDirectory) {
  std::vector<const MountEntry*> drives;
  const MountEntry* root = MountHolding(mounts, "/");
  // Without a mount on / there are no drives at all. The root is taken whatever its file-system
  // type is.
  if (root == nullptr || root->mountPoint != "/") return drives;
  drives.push_back(root);
  std::set<std::pair<unsigned, unsigned>> devices{{root->major, root->minor}};
  std::set<std::string> sources;
  if (root->source.starts_with("/dev/")) sources.insert(root->source);

  for (const MountEntry& m : mounts) {
    if (&m == root || !IsLocalDiskFileSystem(m.fsType) || m.source.starts_with("/dev/loop")) {
      continue;
    }
    // A mount hidden by a later mount on the same point is not reachable.
    if (MountHolding(mounts, m.mountPoint) != &m) continue;
    if (devices.contains({m.major, m.minor})) continue;
    // Catches a further mount whose device numbers differ but whose /dev/ source is already
    // listed. Other sources need not name a device, so they are not compared.
    if (m.source.starts_with("/dev/") && sources.contains(m.source)) continue;
    // Asked before the device is recorded: if a mounted file is refused here, a later mount of the
    // same device can still become the drive.
    if (!isDirectory(m.mountPoint)) continue;
    devices.insert({m.major, m.minor});
    if (m.source.starts_with("/dev/")) sources.insert(m.source);
    drives.push_back(&m);
    // The root is counted too, so at most 23 others follow it.
    if (drives.size() == 24) break;  // C: to Z:
  }
  return drives;
}

}  // namespace pmhost::kernel
