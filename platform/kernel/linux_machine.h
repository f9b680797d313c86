// The real machine: readings of the running Linux kernel.
#pragma once

#include <mutex>
#include <string_view>
#include <vector>

#include "kernel/drive_letters.h"
#include "kernel/machine.h"
#include "kernel/mount_table.h"
#include "kernel/proc_file.h"
#include "kernel/timer.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

class LinuxMachine final : public Machine {
 public:
  bool MemAvailable(ULLONG* bytes) override;
  ULONG BootDrive() override;
  ULLONG MillisecondsSinceBoot() override;
  ULONG Processors() override;
  bool ReadProcessorTimes(ProcessorTimes* times, ULONG count) override;
  std::shared_ptr<const DriveMap> Drives() override;
  bool QueryDriveSpace(ULONG driveNumber, const Drive& drive, DriveSpace* space) override;
  bool KernelSwapFile(std::string* linuxPath) override;
  void LocalDateTime(DATETIME* dateTime) override;

  // How `dir` looks as a drive: the device kind and driver name of the mount that holds it.
  Drive DescribeDirectory(const std::string& dir);

 private:
  bool DriveMapOutdated();
  void RebuildDriveMap();
  void AssignAutomaticLetters(DriveMap* map);
  Drive Describe(const std::string& dir) const;

  std::mutex memMutex_;
  ProcFile meminfo_{"/proc/meminfo"};
  // The processor count comes from the same file as the processors' times, which the panel
  // reads every second anyway: each reading of the times also counts the processors, and the
  // count is read on its own only when no reading is recent. The count may thus lag a processor
  // going offline by a second; the times of the processors that are there are never wrong.
  static constexpr ULLONG kProcessorCountFresh = 2 * ULLONG{kTimerFrequency};
  std::mutex statMutex_;
  ProcFile stat_{"/proc/stat"};
  ULONG processors_ = 0;  // 0: not counted yet
  ULLONG processorsCounted_ = 0;
  void CountProcessorsLocked(std::string_view stat);
  std::mutex swapsMutex_;
  ProcFile swaps_{"/proc/swaps"};

  // The drive map is made from the mount table and the drive file, and made again when either
  // changes. Drives come and go rarely and a late notice harms nothing, so that is looked at
  // only every few seconds rather than in every update of the panel.
  static constexpr ULLONG kDriveMapCheckInterval = 5 * ULLONG{kTimerFrequency};
  std::mutex mapMutex_;
  ProcFile mountinfo_{"/proc/self/mountinfo"};
  std::vector<MountEntry> mounts_;
  std::shared_ptr<const DriveMap> drives_;
  ULONG bootDrive_ = 3;
  ULLONG lastMapCheck_ = 0;
  std::string drivesFileStamp_;
  // Automatic letters, loaded from $PMSHELL_HOME at the first use and saved there when a new
  // letter is given.
  DriveLetters letters_;
  bool lettersLoaded_ = false;
};

// The identity of a file's current version (device, inode, size, change times); empty when it
// does not exist.
std::string FileStamp(const std::string& path);

}  // namespace pmhost::kernel

PMHOST_API_END
