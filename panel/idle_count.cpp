#include "panel/idle_count.h"

#include <vector>

#include "kernel/doscalls.h"

ULONG ReadIdleCount() {
  ULONG processors = 1;
  DosQuerySysInfo(QSV_NUMPROCESSORS, QSV_NUMPROCESSORS, &processors, sizeof processors);
  if (processors == 0) processors = 1;
  // Sized to the count just asked for; the call is told the size too, so that a processor count
  // that changes between the two calls never makes it write past the buffer.
  thread_local std::vector<CPUUTIL> perProcessor;
  if (perProcessor.size() != processors) perProcessor.assign(processors, CPUUTIL{});

  ULLONG idle = 0;
  const auto bytes = static_cast<ULONG>(perProcessor.size() * sizeof(CPUUTIL));
  if (DosPerfSysCall(CMD_KI_RDCNT, reinterpret_cast<std::uintptr_t>(perProcessor.data()), bytes,
                     0) == NO_ERROR) {
    for (const CPUUTIL& cpu : perProcessor) {
      idle += (static_cast<ULLONG>(cpu.ulIdleHigh) << 32) | cpu.ulIdleLow;
    }
  }
  return static_cast<ULONG>(idle);
}
