// The high-resolution timer, sleeping, the date and time, and the system values.
#include "kernel/timer.h"

#include <sched.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "kernel/machine.h"

namespace pmhost::kernel {

// Whole seconds are scaled up and nanoseconds divided down, so 2 s and 345678901 ns give 2345678
// ticks; the rest of a microsecond is dropped. The sum is kept in 64 bits because 32 bits would
// wrap after about 71 minutes.
ULLONG SteadyTicks() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULLONG>(ts.tv_sec) * kTimerFrequency +
         static_cast<ULLONG>(ts.tv_nsec) / (1000000000 / kTimerFrequency);
}

}  // namespace pmhost::kernel

using namespace pmhost::kernel;

APIRET DosTmrQueryFreq(ULONG* pulFrequency) {
  if (pulFrequency == nullptr) return ERROR_INVALID_PARAMETER;
  *pulFrequency = kTimerFrequency;
  return NO_ERROR;
}

APIRET DosTmrQueryTime(QWORD* pqwTime) {
  if (pqwTime == nullptr) return ERROR_INVALID_PARAMETER;
  const ULLONG ticks = SteadyTicks();
  // The low half goes to ulLo and the high half to ulHi: 5000000000 ticks are stored as 705032704
  // and 1.
  pqwTime->ulLo = static_cast<ULONG>(ticks);
  pqwTime->ulHi = static_cast<ULONG>(ticks >> 32);
  return NO_ERROR;
}

APIRET DosSleep(ULONG milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return NO_ERROR;
  }
  // nanosleep rejects a nanosecond part of a full second or more, hence the split: 1500 ms become
  // 1 s and 500000000 ns.
  timespec remaining{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000};
  // A signal handled meanwhile must not cut the sleep short.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
  return NO_ERROR;
}

APIRET DosGetDateTime(DATETIME* pdt) {
  if (pdt == nullptr) return ERROR_INVALID_PARAMETER;
  CurrentMachine()->LocalDateTime(pdt);
  return NO_ERROR;
}

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, void* pBuf, ULONG cbBuf) {
  if (pBuf == nullptr || iStart == 0 || iLast < iStart) return ERROR_INVALID_PARAMETER;
  // iStart is at least 1 here, so the 32-bit count cannot wrap to 0; indexes 5 to 7 would need 12
  // bytes.
  if (static_cast<ULLONG>(iLast - iStart + 1) * sizeof(ULONG) > cbBuf) {
    return ERROR_BUFFER_OVERFLOW;
  }
  // Values are gathered aside first, so an unknown index anywhere in the range leaves the caller's
  // buffer untouched.
  std::vector<ULONG> values;
  for (ULONG index = iStart; index <= iLast; ++index) {
    switch (index) {
      case QSV_BOOT_DRIVE:
        values.push_back(CurrentMachine()->BootDrive());
        break;
      case QSV_MS_COUNT:  // wraps after 49.7 days, as callers expect of a 32-bit count
        values.push_back(static_cast<ULONG>(CurrentMachine()->MillisecondsSinceBoot()));
        break;
      case QSV_NUMPROCESSORS:
        values.push_back(CurrentMachine()->Processors());
        break;
      default:
        return ERROR_INVALID_PARAMETER;
    }
  }
  std::memcpy(pBuf, values.data(), values.size() * sizeof(ULONG));
  return NO_ERROR;
}
