// One quiet cycle of the machine readings on the Linux machine: free memory, the swap file's size
// and the free space of three drives, with readings that do not change.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "kernel/doscalls.h"
#include "metrics/metrics.h"
#include "metrics/swap_file.h"

namespace {

// Drive C: is the root, D: a scratch folder that holds a swap file, E: the temporary folder. The
// boot drive's CONFIG.SYS is the real root's, which a benchmark must not write, so the swap file
// is named here as a SWAPPATH line would name it.
bool PrepareMachine() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumaris-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return false;
  const std::filesystem::path home = pattern;
  const std::filesystem::path driveD = home / "d";
  std::filesystem::create_directories(driveD / "swap");
  std::ofstream(driveD / "swap" / "swapper.dat") << std::string(4096, 's');
  std::ofstream(home / "drives") << "c = /\nd = " << driveD.string()
                                 << "\ne = " << std::filesystem::temp_directory_path().string()
                                 << "\n";
  setenv("PMSHELL_HOME", home.c_str(), 1);
  pmhost::SettleHomeDirectory(nullptr);
  unsetenv("PMSHELL_MACHINE");
  pmhost::UseLinuxMachine();
  std::snprintf(SwapFilePath, sizeof SwapFilePath, "d:\\swap\\swapper.dat");
  SwapDriveNumber = 4;
  SwapMinFree = 2048 * 1024;
  BuildDriveTable();
  UpdateFreeMemory();
  UpdateSwapFileSize();
  return MetricItems[METRIC_SFS - METRIC_MEM].lastValue == 4096;
}

bool MachineReady(benchmark::State& state) {
  static const bool prepared = PrepareMachine();
  if (prepared && DriveCount == 3) return true;
  state.SkipWithError("the three drives of the benchmark are not listed");
  return false;
}

void QuietReadings(benchmark::State& state) {
  if (!MachineReady(state)) return;
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(GaugeLock);
    UpdateFreeMemory();
    UpdateSwapFileSize();
    UpdateDriveSpace();
  }
  state.counters["drives"] = DriveCount;
}
BENCHMARK(QuietReadings);

// The three readings one by one, to see where a cycle's time goes.
template <void (*Reading)()>
void OneReading(benchmark::State& state) {
  if (!MachineReady(state)) return;
  for (auto _ : state) Reading();
}
BENCHMARK(OneReading<UpdateFreeMemory>)->Name("FreeMemory");
BENCHMARK(OneReading<UpdateSwapFileSize>)->Name("SwapFileSize");
BENCHMARK(OneReading<UpdateDriveSpace>)->Name("DriveSpaceOfThreeDrives");

}  // namespace
