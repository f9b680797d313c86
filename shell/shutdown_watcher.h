// Ends the shell's message loop from outside it: on SIGTERM or SIGINT, or when the run time is
// over, WM_QUIT is posted to the shell thread's queue. A signal handler could not post safely,
// so the signals are blocked in every thread and read by a watcher thread of their own.
#pragma once

#include <thread>

#include "os2def.h"

namespace shell {

// Blocks SIGTERM and SIGINT for the calling thread and the threads it starts later. Call it
// first thing in main.
void BlockShutdownSignals();

class ShutdownWatcher {
 public:
  // seconds below 0: no time limit.
  ShutdownWatcher(HMQ queue, long seconds);
  ~ShutdownWatcher();
  ShutdownWatcher(const ShutdownWatcher&) = delete;
  ShutdownWatcher& operator=(const ShutdownWatcher&) = delete;

 private:
  void Watch(HMQ queue, long seconds);

  int signalFd_ = -1;
  int stopFd_ = -1;
  std::thread thread_;
};

}  // namespace shell
