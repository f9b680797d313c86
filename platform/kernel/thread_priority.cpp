#include "kernel/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>

#include "kernel/doscalls.h"

namespace pmhost::kernel {

namespace {

bool SetPolicy(pid_t tid, int policy, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  return sched_setscheduler(tid, policy, &param) == 0;
}

// The most favourable nice value that RLIMIT_NICE allows an unprivileged thread.
int LowestPermittedNice() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NICE, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 40) return -20;
  return 20 - static_cast<int>(limit.rlim_cur);
}

void SetNice(pid_t tid, int nice) {
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

}  // namespace

void ApplyPriority(pid_t tid, ULONG priorityClass, LONG level) {
  switch (priorityClass) {
    case PRTYC_IDLETIME:
      // Runs only when no other thread wants the processor; it has no levels.
      SetPolicy(tid, SCHED_IDLE, 0);
      break;
    case PRTYC_TIMECRITICAL: {
      // Above all ordinary work, but kept in the lower half of the real-time range so that
      // the kernel's own real-time threads still come first.
      const int low = sched_get_priority_min(SCHED_FIFO);
      const int high = (low + sched_get_priority_max(SCHED_FIFO)) / 2;
      if (SetPolicy(tid, SCHED_FIFO, low + (high - low) * level / kMaxPriorityLevel)) break;
      if (!SetPolicy(tid, SCHED_OTHER, 0)) break;
      errno = 0;
      const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
      const int best = LowestPermittedNice();
      if (errno == 0 && best < current) SetNice(tid, best);
      break;
    }
    default: {
      // Regular and foreground server: ordinary time sharing; higher levels ask for a lower
      // nice value, which is granted only as far as RLIMIT_NICE allows.
      if (!SetPolicy(tid, SCHED_OTHER, 0)) break;
      const int wanted = -(level * 10) / kMaxPriorityLevel;
      const int best = LowestPermittedNice();
      SetNice(tid, wanted < best ? (best < 0 ? best : 0) : wanted);
      break;
    }
  }
}

}  // namespace pmhost::kernel
