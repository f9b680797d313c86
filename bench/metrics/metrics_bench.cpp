// One quiet cycle of the machine readings on the Linux machine: free memory, the swap file's size
// and the free space of three drives, with readings that do not change.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "kernel/doscalls.h"
#include "metrics/metrics.h"

namespace {

// Drive C: is a scratch folder holding CONFIG.SYS and a swap file, D: and E: are real folders.
bool PrepareMachine() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumaris-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return false;
  const std::filesystem::path home = pattern;
  const std::filesystem::path driveC = home / "c";
  std::filesystem::create_directories(driveC / "swap");
  std::ofstream(driveC / "config.sys") << "SWAPPATH=C:\\SWAP 2048 4096\r\n";
  std::ofstream(driveC / "swap" / "swapper.dat") << std::string(4096, 's');
  std::ofstream(home / "drives") << "c = " << driveC.string() << "\nd = /\ne = "
                                 << std::filesystem::temp_directory_path().string() << "\n";
  setenv("PMSHELL_HOME", home.c_str(), 1);
  unsetenv("PMSHELL_MACHINE");
  pmhost::UseLinuxMachine();
  ReadSwapPath();
  BuildDriveTable();
  UpdateFreeMemory();
  return true;
}

void QuietReadings(benchmark::State& state) {
  static const bool prepared = PrepareMachine();
  if (!prepared || DriveCount != 3) {
    state.SkipWithError("the three drives of the benchmark are not listed");
    return;
  }
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(GaugeLock);
    UpdateFreeMemory();
    UpdateSwapFileSize();
    UpdateDriveSpace();
  }
  state.counters["drives"] = DriveCount;
}
BENCHMARK(QuietReadings);

}  // namespace
