// The platform's priority classes on Linux scheduling.
#pragma once

#include <sys/types.h>

#include <climits>

#include "os2def.h"

namespace pmhost::kernel {

inline constexpr LONG kMaxPriorityLevel = 31;

// What this process last made of one Linux thread's scheduling. The panel moves its update
// thread between two classes every second; knowing where the thread already is spares the
// system calls that would change nothing. Whoever holds it must serialise the calls for that
// thread. A change made behind the platform's back (renice, chrt) is not seen.
struct AppliedScheduling {
  static constexpr int kUnknown = INT_MIN;
  int policy = kUnknown;
  int priority = 0;  // the real-time priority within `policy`
  int nice = kUnknown;
  bool realTimeRefused = false;  // asked once and refused: this thread may not have it
};

// Puts the Linux thread `tid` into the class (idle-time, regular, time-critical, foreground
// server) at the level (0..31) as far as this process is permitted; what is not permitted is
// left as it is, because a monitor must keep running without privileges. `applied` is the
// thread's state as of the previous call and is brought up to date.
void ApplyPriority(pid_t tid, ULONG priorityClass, LONG level, AppliedScheduling* applied);

}  // namespace pmhost::kernel
