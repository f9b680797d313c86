// Ends the shell on SIGTERM or SIGINT from the first instruction of main on, and when the run
// time is over. A signal handler could not end the shell in order, so the signals are blocked in
// every thread and read by a watcher thread of their own. Until the shell is up, a signal ends
// the process at once, as the signal itself would: a start may hang (a file that never answers,
// a class library that waits), and nothing has been started yet that an end in order would save.
// Once the shell hands over its message queue, a signal or the end of the run time posts WM_QUIT
// to it instead, and the shell ends in order; should a signalled shell not have ended in order
// kOrderedEndTime later (its thread stuck in a call that never returns), the signal ends it.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>

#include "os2def.h"

namespace shell {

// What an end in order is given after a signal. Far more than it takes: the class's detach waits
// at most a few seconds for its update thread, and its save is quick.
inline constexpr std::chrono::seconds kOrderedEndTime{10};

class ShutdownWatcher {
 public:
  // Blocks the signals in the calling thread, and so in every thread that it starts later, and
  // starts watching. Make it first thing in main.
  ShutdownWatcher();
  ~ShutdownWatcher();
  ShutdownWatcher(const ShutdownWatcher&) = delete;
  ShutdownWatcher& operator=(const ShutdownWatcher&) = delete;

  // The shell is up: from now on a signal, or the end of `seconds` (below 0: no time limit),
  // posts WM_QUIT to `queue`.
  void EndThrough(HMQ queue, long seconds);

 private:
  void Watch();
  // Waits for the destructor; ends the process by `signal` when it does not come in time.
  void AwaitOrderedEnd(int signal);

  int signalFd_ = -1;
  int wakeFd_ = -1;
  std::mutex mutex_;
  // Guarded by mutex_; the wake event tells the watcher that they changed.
  HMQ queue_{};
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  bool stopping_ = false;
  std::thread thread_;
};

// What one poll may wait for the deadline, in milliseconds: no less than 0, and no more than
// poll() takes, so that a far deadline is waited for in steps.
int PollTimeout(std::chrono::steady_clock::time_point deadline,
                std::chrono::steady_clock::time_point now);

}  // namespace shell
