// Processor times and free memory: the readings that the panel takes every cycle.
#include <algorithm>
#include <vector>

#include "kernel/machine.h"

using namespace pmhost::kernel;

namespace {

void Split(ULLONG value, ULONG* low, ULONG* high) {
  *low = static_cast<ULONG>(value);
  *high = static_cast<ULONG>(value >> 32);
}

}  // namespace

APIRET DosPerfSysCall(ULONG command, std::uintptr_t parm1, ULONG parm2, ULONG) {
  if (command != CMD_KI_RDCNT) return ERROR_INVALID_FUNCTION;
  auto* out = reinterpret_cast<CPUUTIL*>(parm1);
  if (out == nullptr) return ERROR_INVALID_PARAMETER;
  // Only whole records count: a buffer shorter than one CPUUTIL gives room 0 and is refused, and
  // spare bytes after the last whole record are never written.
  const ULONG room = parm2 / sizeof(CPUUTIL);
  if (room == 0) return ERROR_BUFFER_OVERFLOW;
  const auto machine = CurrentMachine();
  const ULONG count = std::min(machine->Processors(), room);
  // Kept per thread so that the every-second reading allocates nothing.
  thread_local std::vector<ProcessorTimes> times;
  // Sized before the read because ReadProcessorTimes writes through the bare pointer; once the
  // vector has held this many entries, resizing allocates nothing.
  times.resize(count);
  if (!machine->ReadProcessorTimes(times.data(), count)) return ERROR_NOT_READY;
  for (ULONG i = 0; i < count; ++i) {
    Split(times[i].total, &out[i].ulTimeLow, &out[i].ulTimeHigh);
    Split(times[i].idle, &out[i].ulIdleLow, &out[i].ulIdleHigh);
    Split(times[i].busy, &out[i].ulBusyLow, &out[i].ulBusyHigh);
    Split(times[i].interrupt, &out[i].ulIntrLow, &out[i].ulIntrHigh);
  }
  // Callers may pass room for more processors than there are. With 4 processors and room for 6,
  // records 4 and 5 are zeroed, so no stale figures from an earlier call remain.
  std::fill(out + count, out + room, CPUUTIL{});
  return NO_ERROR;
}

APIRET DosMemAvail(ULLONG* pcbAvailable) {
  if (pcbAvailable == nullptr) return ERROR_INVALID_PARAMETER;
  return CurrentMachine()->MemAvailable(pcbAvailable) ? NO_ERROR : ERROR_NOT_READY;
}
