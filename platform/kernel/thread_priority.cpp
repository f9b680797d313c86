#include "kernel/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>

#include <cerrno>

#include "kernel/doscalls.h"

namespace pmhost::kernel {

namespace {

// Fixed for the life of the process as far as the platform is concerned: the real-time range
// never changes, and the nice limit is a login setting, so they are asked for once.
struct SchedulingLimits {
  int fifoLow = 0;
  int fifoHigh = 0;  // the top of the half of the real-time range the platform uses
  int bestNice = 0;  // the most favourable nice value that RLIMIT_NICE allows
};

int LowestPermittedNice() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NICE, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 40) return -20;
  return 20 - static_cast<int>(limit.rlim_cur);
}

const SchedulingLimits& Limits() {
  static const SchedulingLimits limits = [] {
    SchedulingLimits l;
    l.fifoLow = sched_get_priority_min(SCHED_FIFO);
    l.fifoHigh = (l.fifoLow + sched_get_priority_max(SCHED_FIFO)) / 2;
    l.bestNice = LowestPermittedNice();
    return l;
  }();
  return limits;
}

bool SetPolicy(pid_t tid, int policy, int priority, AppliedScheduling* applied) {
  if (applied->policy == policy && applied->priority == priority) return true;
  sched_param param{};
  param.sched_priority = priority;
  if (sched_setscheduler(tid, policy, &param) != 0) return false;
  // Linux keeps the nice value across policy changes, so it stays known.
  applied->policy = policy;
  applied->priority = priority;
  return true;
}

void SetNice(pid_t tid, int nice, AppliedScheduling* applied) {
  if (applied->nice == nice) return;
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) applied->nice = nice;
}

int CurrentNice(pid_t tid, AppliedScheduling* applied) {
  if (applied->nice != AppliedScheduling::kUnknown) return applied->nice;
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (errno == 0) applied->nice = current;
  return applied->nice;
}

}  // namespace

void ApplyPriority(pid_t tid, ULONG priorityClass, LONG level, AppliedScheduling* applied) {
  const SchedulingLimits& limits = Limits();
  switch (priorityClass) {
    case PRTYC_IDLETIME:
      // Runs only when no other thread wants the processor; it has no levels.
      SetPolicy(tid, SCHED_IDLE, 0, applied);
      break;
    case PRTYC_TIMECRITICAL: {
      // Above all ordinary work, but kept in the lower half of the real-time range so that
      // the kernel's own real-time threads still come first. A real-time policy rather than a
      // lower nice value, although changing the policy costs more: with nice values, the
      // update thread, back at regular priority for its work, was preempted about four times
      // as often, and the whole process switched twice as often.
      const int priority =
          limits.fifoLow + (limits.fifoHigh - limits.fifoLow) * level / kMaxPriorityLevel;
      if (!applied->realTimeRefused) {
        if (SetPolicy(tid, SCHED_FIFO, priority, applied)) break;
        // Not asked again every second: the refusal is the login's, and it stays.
        applied->realTimeRefused = errno == EPERM;
      }
      if (!SetPolicy(tid, SCHED_OTHER, 0, applied)) break;
      const int current = CurrentNice(tid, applied);
      if (current != AppliedScheduling::kUnknown && limits.bestNice < current) {
        SetNice(tid, limits.bestNice, applied);
      }
      break;
    }
    default: {
      // Regular and foreground server: ordinary time sharing; higher levels ask for a lower
      // nice value, which is granted only as far as RLIMIT_NICE allows.
      if (!SetPolicy(tid, SCHED_OTHER, 0, applied)) break;
      const int wanted = -(level * 10) / kMaxPriorityLevel;
      const int best = limits.bestNice;
      SetNice(tid, wanted < best ? (best < 0 ? best : 0) : wanted, applied);
      break;
    }
  }
}

}  // namespace pmhost::kernel
