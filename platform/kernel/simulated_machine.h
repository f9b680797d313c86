// A machine described by a file, for tests and demonstrations: every reading that the file
// gives comes from it; the others come from the real machine. The file is read again when it
// changes, so that a running system sees new free space or memory.
#pragma once

#include <mutex>

#include "kernel/linux_machine.h"
#include "kernel/machine_file.h"

namespace pmhost::kernel {

class SimulatedMachine final : public Machine {
 public:
  // Null with a message naming the file and line when the file cannot be read or parsed.
  static std::shared_ptr<SimulatedMachine> Load(const std::string& path,
                                                std::shared_ptr<LinuxMachine> real,
                                                std::string* error);

  bool MemAvailable(ULLONG* bytes) override;
  ULONG BootDrive() override;
  ULLONG MillisecondsSinceBoot() override;
  ULONG Processors() override;
  bool ReadProcessorTimes(ProcessorTimes* times, ULONG count) override;
  std::shared_ptr<const DriveMap> Drives() override;
  bool QueryDriveSpace(ULONG driveNumber, const Drive& drive, DriveSpace* space) override;
  bool KernelSwapFile(std::string* linuxPath) override;
  void LocalDateTime(DATETIME* dateTime) override;

  // Reads the file again if its text changed, whatever its time stamps say.
  void Refresh();

 private:
  SimulatedMachine(std::string path, std::shared_ptr<LinuxMachine> real);
  bool ReadFile(std::string* text, std::string* error) const;
  // Takes a new version of the file; false (and the old readings kept) when it is faulty.
  bool Apply(const std::string& text, std::string* error);
  void CheckForChange();  // called with the mutex held
  ULLONG CurrentMilliseconds(ULLONG now) const;
  std::int64_t CurrentWallMilliseconds(ULLONG now) const;

  const std::string path_;
  const std::shared_ptr<LinuxMachine> real_;
  std::mutex mutex_;
  std::string stamp_;
  std::string text_;
  MachineFile file_;
  std::shared_ptr<const DriveMap> drives_;
  // The clocks run from a value stated in the file, taken at a moment of the steady timer.
  ULLONG msBase_ = 0;
  ULLONG msBaseTicks_ = 0;
  std::int64_t wallBaseMs_ = 0;
  ULLONG wallBaseTicks_ = 0;
  ULLONG cpuBaseTicks_ = 0;
};

}  // namespace pmhost::kernel
