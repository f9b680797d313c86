// The simulated machine's file: any text is either a machine whose values keep their ranges, or
// a refusal that names the file and the line at fault.
#include <charconv>

#include "fuzz_check.h"
#include "kernel/machine_file.h"

using pmhost::kernel::MachineFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MachineFile machine;
  std::string error;
  if (!pmhost::kernel::ParseMachineFile(AsText(data, size), "machine.ini", &machine, &error)) {
    // "machine.ini:<line>: <why>", the line within the text.
    FUZZ_CHECK(error.starts_with("machine.ini:"), error.c_str());
    const char* digits = error.c_str() + 12;
    unsigned line = 0;
    const auto [end, ec] = std::from_chars(digits, error.c_str() + error.size(), line);
    FUZZ_CHECK(ec == std::errc{} && *end == ':', error.c_str());
    FUZZ_CHECK(line >= 1 && line <= size + 1, error.c_str());
    return 0;
  }
  if (machine.bootDrive) {
    FUZZ_CHECK(*machine.bootDrive >= 3 && *machine.bootDrive <= 26, "a boot drive off C: to Z:");
  }
  if (machine.processors) {
    FUZZ_CHECK(*machine.processors >= 1 && *machine.processors <= 1024, "a processor count");
  }
  if (machine.cpuLoad) FUZZ_CHECK(*machine.cpuLoad <= 100, "a load above 100 percent");
  for (const auto& drive : machine.drives) {
    if (!drive) continue;
    FUZZ_CHECK(!drive->dir.empty(), "a drive without a folder");
    if (drive->total && drive->free) {
      FUZZ_CHECK(*drive->free <= *drive->total, "more free than the drive holds");
    }
  }
  return 0;
}
