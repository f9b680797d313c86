// The kernel readings of one update cycle of the panel on the Linux machine: free memory, the
// processor times, one file status (the swap file's), the space of every listed drive, and the
// thread's swing between the time-critical and regular classes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "kernel/doscalls.h"

namespace {

// Holds the inputs that the benchmarks below share: the processor buffer, the drive numbers and a
// file path. They are gathered once, so the timed loops contain the queries and none of this
// preparation.
struct Readings {
  std::vector<CPUUTIL> processors;
  ULONG ProcessorBytes() const { return static_cast<ULONG>(processors.size() * sizeof(CPUUTIL)); }
  std::vector<ULONG> drives;
  std::string file;

  Readings() {
    unsetenv("PMSHELL_MACHINE");
    ULONG count = 0;
    DosQuerySysInfo(QSV_NUMPROCESSORS, QSV_NUMPROCESSORS, &count, sizeof count);
    // One entry per processor; ProcessorBytes derives the buffer length from this size, so the two
    // cannot disagree.
    processors.resize(count);
    // The drives the panel lists: fixed disks.
    ULONG current = 0, logical = 0;
    DosQueryCurrentDisk(&current, &logical);
    // Units count from 0 and match the bits of the drive map: unit 2 is C: and tests bit 2 (mask
    // 4), unit 25 is Z:. A: and B: are passed over.
    for (ULONG unit = 2; unit < 26; ++unit) {
      if ((logical & (1u << unit)) == 0) continue;
      BYTE params[2] = {0, static_cast<BYTE>(unit)};
      // The result code of the query is not looked at, so the buffer starts zeroed and the type
      // test below reads defined bytes.
      BYTE data[36] = {};
      ULONG paramLength = 2, dataLength = 36;
      DosDevIOCtl(HFILE{0xFFFFFFFFu}, IOCTL_DISK, DSK_GETDEVICEPARAMS, params, 2, &paramLength,
                  data, 36, &dataLength);
      // DosQueryFSInfo counts drives from 1, the units here from 0: C: is unit 2 and is stored as
      // 3.
      if (data[DEVICE_TYPE_OFFSET] == DEVTYPE_FIXED) drives.push_back(unit + 1);
    }
    pmhost::LinuxToOs2Path("/etc/hostname", &file);
  }
};

Readings& TheReadings() {
  // Built at the first call, which each caller makes ahead of its timed loop, and kept for later
  // runs.
  static Readings readings;
  return readings;
}

void MemAvail(benchmark::State& state) {
  ULLONG bytes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(DosMemAvail(&bytes));
}
BENCHMARK(MemAvail);

void ProcessorTimes(benchmark::State& state) {
  Readings& r = TheReadings();
  for (auto _ : state) {
    benchmark::DoNotOptimize(DosPerfSysCall(CMD_KI_RDCNT,
                                            reinterpret_cast<std::uintptr_t>(r.processors.data()),
                                            r.ProcessorBytes(), 0));
  }
}
BENCHMARK(ProcessorTimes);

void FileStatus(benchmark::State& state) {
  Readings& r = TheReadings();
  FILESTATUS3L status;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        DosQueryPathInfo(r.file.c_str(), FIL_STANDARDL, &status, sizeof status));
  }
}
BENCHMARK(FileStatus);

void DriveSpace(benchmark::State& state) {
  Readings& r = TheReadings();
  FSALLOCATE info;
  for (auto _ : state) {
    // An iteration covers the whole list, so its time grows with the number of drives; the counter
    // below gives that number.
    for (ULONG drive : r.drives)
      benchmark::DoNotOptimize(DosQueryFSInfo(drive, FSIL_ALLOC, &info, sizeof info));
  }
  state.counters["drives"] = static_cast<double>(r.drives.size());
}
BENCHMARK(DriveSpace);

// The update thread is time-critical while it waits and regular while it publishes.
void PrioritySwing(benchmark::State& state) {
  for (auto _ : state) {
    // An iteration times both switches together and ends in the regular class.
    benchmark::DoNotOptimize(DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, -31, 0));
    benchmark::DoNotOptimize(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, 0));
  }
}
BENCHMARK(PrioritySwing);

// The four readings in a row, without the priority swing, for comparison with the separate figures
// above.
void WholeCycle(benchmark::State& state) {
  Readings& r = TheReadings();
  ULLONG bytes = 0;
  FILESTATUS3L status;
  FSALLOCATE info;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DosMemAvail(&bytes));
    benchmark::DoNotOptimize(DosPerfSysCall(CMD_KI_RDCNT,
                                            reinterpret_cast<std::uintptr_t>(r.processors.data()),
                                            r.ProcessorBytes(), 0));
    benchmark::DoNotOptimize(
        DosQueryPathInfo(r.file.c_str(), FIL_STANDARDL, &status, sizeof status));
    for (ULONG drive : r.drives)
      benchmark::DoNotOptimize(DosQueryFSInfo(drive, FSIL_ALLOC, &info, sizeof info));
  }
  state.counters["drives"] = static_cast<double>(r.drives.size());
}
BENCHMARK(WholeCycle);

}  // namespace
