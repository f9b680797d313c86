// The platform's priority classes on Linux scheduling.
#pragma once

#include <sys/types.h>

#include "os2def.h"

namespace pmhost::kernel {

inline constexpr LONG kMaxPriorityLevel = 31;

// Puts the Linux thread `tid` into the class (idle-time, regular, time-critical, foreground
// server) at the level (0..31) as far as this process is permitted; what is not permitted is
// left as it is, because a monitor must keep running without privileges.
void ApplyPriority(pid_t tid, ULONG priorityClass, LONG level);

}  // namespace pmhost::kernel
