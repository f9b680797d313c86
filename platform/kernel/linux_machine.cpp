/*
 * Answers machine queries from /proc, sysfs, file-system calls and clocks. Four mutexes each guard
 * their own readings, so a slow one does not hold up the others. Drives is the centre of it: under
 * mapMutex_ it polls the mount table and compares the drive file's stamp, at most once per check
 * interval, and on a change builds a fresh map, from the drive file if it can be opened and
 * otherwise from automatic letters. The boot drive is settled in the same rebuild, so BootDrive
 * goes through Drives first.
 */
#include "kernel/linux_machine.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "kernel/drives_file.h"
#include "kernel/proc_parsers.h"
#include "kernel/text_scan.h"
#include "kernel/timer.h"
#include "kernel/whole_file.h"

namespace pmhost::kernel {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRemovableBlockDevice(unsigned major, unsigned minor) {
  if (major == 0) return false;
  // For a partition such as 8:1 the entry leads to the partition's folder, and "/.." from there to
  // the disk's. The first file that yields a number decides.
  const std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  // A partition has no flag of its own; its disk has.
  for (const char* flag : {"/removable", "/../removable"}) {
    std::string text;
    if (ReadWholeFile(base + flag, &text, kTextFileLimit) != WholeFileRead::kRead) continue;
    std::string_view rest = text;
    std::uint64_t value = 0;
    if (ScanUnsigned(&rest, &value)) return value != 0;
  }
  return false;
}

// Nothing when the file cannot be opened or is refused (it says so), as if it were not there;
// empty when it opens but cannot be read.
std::optional<std::string> ReadText(const std::string& path) {
  std::string text;
  const WholeFileRead read = ReadWholeFile(path, &text, kTextFileLimit);
  if (read == WholeFileRead::kCannotOpen || read == WholeFileRead::kRefused) return std::nullopt;
  return text;
}

}  // namespace

std::string FileStamp(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  // Seven fields of at most 20 characters and six separators make 146, so 160 holds the longest
  // stamp with its null.
  char text[160];
  std::snprintf(text, sizeof text, "%llu:%llu:%lld:%lld.%ld:%lld.%ld",
                static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec);
  return text;
}

bool LinuxMachine::MemAvailable(ULLONG* bytes) {
  std::lock_guard lock(memMutex_);
  return ParseMemAvailable(meminfo_.Read(), bytes);
}

ULONG LinuxMachine::BootDrive() {
  // Must run before the lock is taken, because Drives takes mapMutex_ itself and std::mutex is not
  // recursive.
  Drives();
  std::lock_guard lock(mapMutex_);
  return bootDrive_;
}

ULLONG LinuxMachine::MillisecondsSinceBoot() {
  timespec ts{};
  // CLOCK_BOOTTIME goes on counting while the machine is suspended, which CLOCK_MONOTONIC does
  // not.
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<ULLONG>(ts.tv_sec) * 1000 + static_cast<ULLONG>(ts.tv_nsec) / 1000000;
}

ULONG LinuxMachine::Processors() {
  // The processors whose time the kernel accounts: the online ones. A machine with some
  // offline (simultaneous threads switched off, room for hot-plugged ones) configures more.
  std::lock_guard lock(statMutex_);
  if (processors_ == 0 || SteadyTicks() - processorsCounted_ >= kProcessorCountFresh) {
    CountProcessorsLocked(stat_.Read());
  }
  return processors_;
}

// Called with statMutex_ held. Without any processor lines the count comes from get_nprocs, and
// the time is noted either way, so both callers refresh it.
void LinuxMachine::CountProcessorsLocked(std::string_view stat) {
  const ULONG lines = CountProcessorLines(stat);
  processors_ = lines > 0 ? lines : static_cast<ULONG>(get_nprocs());
  processorsCounted_ = SteadyTicks();
}

bool LinuxMachine::ReadProcessorTimes(ProcessorTimes* times, ULONG count) {
  // Converts the kernel's clock ticks to timer ticks: with 100 clock ticks a second, a timer of
  // 1,000,000 would give a factor of 10,000.
  static const ULLONG ticksPerClockTick = kTimerFrequency / sysconf(_SC_CLK_TCK);
  for (ULONG i = 0; i < count; ++i) times[i] = {};
  std::lock_guard lock(statMutex_);
  const std::string_view stat = stat_.Read();
  CountProcessorsLocked(stat);
  return ParseProcessorTimes(stat, ticksPerClockTick, times, count);
}

std::shared_ptr<const DriveMap> LinuxMachine::Drives() {
  std::lock_guard lock(mapMutex_);
  if (drives_ == nullptr || DriveMapOutdated()) RebuildDriveMap();
  return drives_;
}

bool LinuxMachine::DriveMapOutdated() {
  const ULLONG now = SteadyTicks();
  if (now - lastMapCheck_ < kDriveMapCheckInterval) return false;
  lastMapCheck_ = now;
  // The kernel marks the mount table with POLLPRI when a mount comes or goes.
  pollfd p{mountinfo_.fd(), POLLPRI, 0};
  // A timeout of 0 only asks and never waits. When the descriptor is negative, the drive file's
  // stamp alone decides.
  if (p.fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)) != 0) return true;
  return FileStamp(HomeFilePath("drives")) != drivesFileStamp_;
}

// Reads mounts_, so the caller holds mapMutex_ and has filled the table first.
Drive LinuxMachine::Describe(const std::string& dir) const {
  Drive drive;
  drive.dir = dir;
  const MountEntry* mount = MountHolding(mounts_, dir);
  if (mount == nullptr) {
    drive.fsName = "UNKNOWN";
    return drive;
  }
  drive.fsName = DriverName(mount->fsType);
  // The order matters: optical drives report themselves as removable too, so disc file systems are
  // recognised before that flag is read. What matches nothing stays fixed.
  if (IsNetworkFileSystem(mount->fsType)) {
    drive.device = DeviceKind::network;
  } else if (mount->fsType == "iso9660" || mount->fsType == "udf") {
    drive.device = DeviceKind::cdrom;
  } else if (IsRemovableBlockDevice(mount->major, mount->minor)) {
    drive.device = DeviceKind::removable;
  }
  return drive;
}

Drive LinuxMachine::DescribeDirectory(const std::string& dir) {
  std::lock_guard lock(mapMutex_);
  if (drives_ == nullptr) RebuildDriveMap();
  return Describe(dir);
}

void LinuxMachine::RebuildDriveMap() {
  mounts_ = ParseMountInfo(mountinfo_.Read());
  auto map = std::make_shared<DriveMap>();

  const std::string drivesPath = HomeFilePath("drives");
  // Stamped before it is read: an edit in between leaves an old stamp behind, and a later check
  // rebuilds. The other way round, that edit would go unnoticed.
  drivesFileStamp_ = FileStamp(drivesPath);
  if (const std::optional<std::string> text = ReadText(drivesPath)) {
    DrivesFile file = ParseDrivesFile(*text, drivesPath);
    for (std::size_t i = 0; i < file.dirs.size(); ++i) {
      if (!file.dirs[i]) continue;
      char* real = realpath(file.dirs[i]->c_str(), nullptr);
      if (real == nullptr || !IsDirectory(real)) {
        file.errors.push_back(drivesPath + ": drive " + static_cast<char>('a' + i) + ": " +
                              *file.dirs[i] + " is not a directory");
      } else {
        map->drives[i] = Describe(real);
      }
      std::free(real);
    }
    for (const std::string& error : file.errors)
      std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
  } else {
    AssignAutomaticLetters(map.get());
  }

  // The boot drive holds the root file system; without such a drive, the first drive.
  bootDrive_ = 0;
  for (ULONG n = 1; n <= 26; ++n) {
    const Drive* d = map->Find(n);
    // With /home on C: and / on E:, C: is taken provisionally at 3 and replaced at 5, where the
    // loop stops. With no drive at all, 3 (C:) is reported.
    if (d != nullptr && (d->dir == "/" || bootDrive_ == 0)) bootDrive_ = n;
    if (d != nullptr && d->dir == "/") break;
  }
  if (bootDrive_ == 0) bootDrive_ = 3;
  drives_ = std::move(map);
}

void LinuxMachine::AssignAutomaticLetters(DriveMap* map) {
  const std::string path = HomeFilePath("drive-letters");
  if (!lettersLoaded_) {
    // Set before the read, so the file is loaded once per object; later rebuilds go by the letters
    // in memory.
    lettersLoaded_ = true;
    // A damaged file costs only the letters it held: they are given anew.
    letters_.Remember(ParseDrivesFile(ReadText(path).value_or(""), path).dirs);
  }
  const DriveLetterMap before = letters_.Remembered();
  std::vector<std::string> mountPoints;
  for (const MountEntry* mount : AutomaticDriveMounts(mounts_, IsDirectory)) {
    mountPoints.push_back(mount->mountPoint);
  }
  const DriveLetterMap letters = letters_.Assign(mountPoints);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (letters[i]) map->drives[i] = Describe(*letters[i]);
  }
  const DriveLetterMap after = letters_.Remembered();
  // Without a home to write to, the letters still hold for this process.
  if (after != before) WriteFileReplacing(path, FormatDriveLetters(after));
}

bool LinuxMachine::QueryDriveSpace(ULONG, const Drive& drive, DriveSpace* space) {
  struct statvfs fs;
  if (statvfs(drive.dir.c_str(), &fs) != 0) return false;
  // Both counts are in units of f_frsize: 1,000 blocks of 4,096 make 4,096,000 bytes. The cast
  // widens before the multiplication, which could otherwise overflow where the fields have 32
  // bits.
  space->totalBytes = static_cast<ULLONG>(fs.f_blocks) * fs.f_frsize;
  space->freeBytes = static_cast<ULLONG>(fs.f_bavail) * fs.f_frsize;
  return true;
}

bool LinuxMachine::KernelSwapFile(std::string* linuxPath) {
  std::lock_guard lock(swapsMutex_);
  return ParseFirstSwapFile(swaps_.Read(), linuxPath);
}

// One clock reading feeds all the fields, so the hundredths belong to the same second: 987,654,321
// ns gives 98. The tm structure counts months from 0 and years from 1900, hence the offsets.
void LinuxMachine::LocalDateTime(DATETIME* dt) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  dt->hours = static_cast<UCHAR>(local.tm_hour);
  dt->minutes = static_cast<UCHAR>(local.tm_min);
  dt->seconds = static_cast<UCHAR>(local.tm_sec);
  dt->hundredths = static_cast<UCHAR>(ts.tv_nsec / 10000000);
  dt->day = static_cast<UCHAR>(local.tm_mday);
  dt->month = static_cast<UCHAR>(local.tm_mon + 1);
  dt->year = static_cast<USHORT>(local.tm_year + 1900);
  // Minutes west of UTC, as the platform's callers expect.
  dt->timezone = static_cast<SHORT>(-local.tm_gmtoff / 60);
  dt->weekday = static_cast<UCHAR>(local.tm_wday);
}

}  // namespace pmhost::kernel
