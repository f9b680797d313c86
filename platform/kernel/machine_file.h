// The file that describes a simulated machine: a [machine] section and one [drive x] section
// per drive, with "key = value" lines; # starts a comment.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/machine.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

struct MachineFileDrive {
  std::string dir;
  std::optional<DeviceKind> device;
  std::optional<std::string> fs;
  std::optional<ULLONG> total;
  std::optional<ULLONG> free;
};

// A key that is absent keeps the real machine's answer.
struct MachineFile {
  std::optional<ULONG> bootDrive;  // 1 = A:
  std::optional<ULLONG> memAvail;
  std::optional<ULLONG> msSinceBoot;
  std::optional<std::int64_t> dateTimeSeconds;  // wall-clock seconds counted from 1970-01-01
  bool frozen = false;
  std::optional<ULONG> processors;
  std::optional<ULONG> cpuLoad;                            // percent busy
  std::array<std::optional<MachineFileDrive>, 26> drives;  // index 0 = A:
};

// False with "file:line: what is wrong" in *error at the first fault. A drive's dir must be an
// existing directory.
bool ParseMachineFile(std::string_view text, const std::string& fileName, MachineFile* machine,
                      std::string* error);

}  // namespace pmhost::kernel

PMHOST_API_END
