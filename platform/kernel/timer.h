// The platform's high-resolution timer: a steady count of microseconds.
#pragma once

#include "os2def.h"

namespace pmhost::kernel {

inline constexpr ULONG kTimerFrequency = 1000000;

// Ticks of kTimerFrequency on the monotonic clock; never goes back.
ULLONG SteadyTicks();

}  // namespace pmhost::kernel
