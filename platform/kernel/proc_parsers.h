// Readers of the kernel's /proc texts. They take the text, so that tests can give them fixtures.
#pragma once

#include <string>
#include <string_view>

#include "kernel/machine.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

// MemAvailable of /proc/meminfo in bytes; MemFree on kernels that do not report it.
bool ParseMemAvailable(std::string_view meminfo, ULLONG* bytes);

// The per-processor "cpuN" lines of /proc/stat, scaled from clock ticks to timer ticks, into
// times[] in the order of the lines, at most `count` of them. The kernel lists only the online
// processors, so N may skip numbers; the lines, not their numbers, are the processors it
// accounts. Returns false when the text has no processor line.
bool ParseProcessorTimes(std::string_view stat, ULLONG timerTicksPerClockTick,
                         ProcessorTimes* times, ULONG count);

// How many "cpuN" lines /proc/stat has: the processors whose time the kernel accounts.
ULONG CountProcessorLines(std::string_view stat);

// The first active swap area of /proc/swaps whose type is "file".
bool ParseFirstSwapFile(std::string_view swaps, std::string* path);

}  // namespace pmhost::kernel

PMHOST_API_END
