// Readers of the kernel's /proc texts. They take the text, so that tests can give them fixtures.
#pragma once

#include <string>
#include <string_view>

#include "kernel/machine.h"

namespace pmhost::kernel {

// MemAvailable of /proc/meminfo in bytes; MemFree on kernels that do not report it.
bool ParseMemAvailable(std::string_view meminfo, ULLONG* bytes);

// The per-processor "cpuN" lines of /proc/stat, scaled from clock ticks to timer ticks, into
// times[N] for N below count. Returns false when the text has no processor line.
bool ParseProcessorTimes(std::string_view stat, ULLONG timerTicksPerClockTick,
                         ProcessorTimes* times, ULONG count);

// The first active swap area of /proc/swaps whose type is "file".
bool ParseFirstSwapFile(std::string_view swaps, std::string* path);

}  // namespace pmhost::kernel
