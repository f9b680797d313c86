#include "panel/idle_count.h"

#include <vector>

#include "kernel/doscalls.h"

ULONG ReadIdleCount() {
  ULONG processors = 1;
  DosQuerySysInfo(QSV_NUMPROCESSORS, QSV_NUMPROCESSORS, &processors, sizeof processors);
  if (processors == 0) processors = 1;
  // Sized to the count just asked for, so that the kernel never writes past the buffer even when
  // the machine's processor count changes while the panel runs.
  thread_local std::vector<CPUUTIL> perProcessor;
  if (perProcessor.size() != processors) perProcessor.assign(processors, CPUUTIL{});

  ULLONG idle = 0;
  if (DosPerfSysCall(CMD_KI_RDCNT, reinterpret_cast<std::uintptr_t>(perProcessor.data()), 0, 0) ==
      NO_ERROR) {
    for (const CPUUTIL& cpu : perProcessor) {
      idle += (static_cast<ULLONG>(cpu.ulIdleHigh) << 32) | cpu.ulIdleLow;
    }
  }
  return static_cast<ULONG>(idle);
}
