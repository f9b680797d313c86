#include "kernel/thread_priority.h"

#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "kernel/doscalls.h"

namespace pmhost::kernel {

namespace {

// The nice values that the classes ask for: regular levels 0..31 from 0 down to -10, and
// time-critical levels 0..31 from -11 down to -20, so that a time-critical thread always comes
// before a regular one where the login permits it.
constexpr int kRegularBestNice = -10;
constexpr int kTimeCriticalNice = -11;
constexpr int kTimeCriticalBestNice = -20;

bool MayRaisePriorities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32))) != 0;
}

// The most favourable nice value this process may set: any with CAP_SYS_NICE, else what
// RLIMIT_NICE allows. Fixed for the life of the process as far as the platform is concerned,
// so it is asked for once.
int BestPermittedNice() {
  static const int best = [] {
    if (MayRaisePriorities()) return -20;
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) return 0;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 40) return -20;
    return 20 - static_cast<int>(limit.rlim_cur);
  }();
  return best;
}

// `wanted`, or the most favourable value permitted when it is not; a login that permits nothing
// below 0 gets 0.
int PermittedNice(int wanted) {
  const int best = BestPermittedNice();
  if (wanted >= best) return wanted;
  return best < 0 ? best : 0;
}

bool SetPolicy(pid_t tid, int policy, AppliedScheduling* applied) {
  if (applied->policy == policy) return true;
  sched_param param{};
  if (sched_setscheduler(tid, policy, &param) != 0) return false;
  // Linux keeps the nice value across policy changes, so it stays known.
  applied->policy = policy;
  return true;
}

void SetNice(pid_t tid, int nice, AppliedScheduling* applied) {
  if (applied->nice == nice || applied->refusedNice == nice) return;
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) {
    applied->nice = nice;
    applied->refusedNice = AppliedScheduling::kUnknown;
  } else {
    // Not asked again every cycle: a thread started with a higher nice value than it may
    // lower stays where it is.
    applied->refusedNice = nice;
  }
}

}  // namespace

void ApplyPriority(pid_t tid, ULONG priorityClass, LONG level, AppliedScheduling* applied) {
  if (priorityClass == PRTYC_IDLETIME) {
    // Runs only when no other thread wants the processor; it has no levels.
    SetPolicy(tid, SCHED_IDLE, applied);
    return;
  }
  // Every other class is ordinary time sharing with a nice value. Time-critical is not a
  // real-time policy: a thread that sleeps for a second and reads counters when it wakes gains
  // nothing from preempting the whole desktop, and on a virtual machine every change of policy
  // costs tens of microseconds where a change of nice value costs one.
  if (!SetPolicy(tid, SCHED_OTHER, applied)) return;
  const int wanted = priorityClass == PRTYC_TIMECRITICAL
                         ? kTimeCriticalNice + (kTimeCriticalBestNice - kTimeCriticalNice) * level /
                                                   kMaxPriorityLevel
                         : kRegularBestNice * level / kMaxPriorityLevel;
  SetNice(tid, PermittedNice(wanted), applied);
}

}  // namespace pmhost::kernel
