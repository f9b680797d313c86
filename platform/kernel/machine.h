// Where every machine reading comes from: the running Linux kernel or a simulated machine
// described in a file. The Dos* calls ask the current machine and nothing else.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "kernel/doscalls.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

enum class DeviceKind { fixed, removable, cdrom, network };

// One OS/2 drive: the Linux directory that holds its files and what it looks like to callers.
struct Drive {
  std::string dir;  // absolute, without a trailing slash unless it is "/"
  DeviceKind device = DeviceKind::fixed;
  std::string fsName;  // the file-system driver's name as callers see it, e.g. HPFS or EXT4
};

// Index 0 is A:, 2 is C:. A snapshot: once handed out it never changes.
struct DriveMap {
  std::array<std::optional<Drive>, 26> drives;

  ULONG LogicalBits() const;
  const Drive* Find(ULONG driveNumber) const;  // 1 = A:; null when the drive does not exist
};

struct DriveSpace {
  ULLONG totalBytes = 0;
  ULLONG freeBytes = 0;  // what an unprivileged user may still write
};

// One processor's times since boot, in ticks of the high-resolution timer.
struct ProcessorTimes {
  ULLONG total = 0;
  ULLONG idle = 0;
  ULLONG busy = 0;
  ULLONG interrupt = 0;
};

class Machine {
 public:
  virtual ~Machine() = default;

  virtual bool MemAvailable(ULLONG* bytes) = 0;
  virtual ULONG BootDrive() = 0;  // 1 = A:
  virtual ULLONG MillisecondsSinceBoot() = 0;
  virtual ULONG Processors() = 0;
  // Fills `count` entries; processors the machine does not report stay zero.
  virtual bool ReadProcessorTimes(ProcessorTimes* times, ULONG count) = 0;
  virtual std::shared_ptr<const DriveMap> Drives() = 0;
  virtual bool QueryDriveSpace(ULONG driveNumber, const Drive& drive, DriveSpace* space) = 0;
  // The first active swap area that is a regular file, as a Linux path.
  virtual bool KernelSwapFile(std::string* linuxPath) = 0;
  virtual void LocalDateTime(DATETIME* dateTime) = 0;
};

// The machine that answers now; selected from PMSHELL_MACHINE at first use.
std::shared_ptr<Machine> CurrentMachine();
// Makes `machine` answer from now on. For tests that wrap the current machine to hold a call as a
// file system that does not answer would; RefreshSimulatedMachine still reads the simulated
// machine's file again.
void UseMachine(std::shared_ptr<Machine> machine);

}  // namespace pmhost::kernel

PMHOST_API_END
