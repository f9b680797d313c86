#include "shell/shutdown_watcher.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "pm/win.h"

namespace shell {
namespace {

sigset_t ShutdownSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

}  // namespace

void BlockShutdownSignals() {
  sigset_t signals = ShutdownSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

ShutdownWatcher::ShutdownWatcher(HMQ queue, long seconds) {
  sigset_t signals = ShutdownSignals();
  signalFd_ = signalfd(-1, &signals, SFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread([this, queue, seconds] { Watch(queue, seconds); });
}

ShutdownWatcher::~ShutdownWatcher() {
  std::uint64_t one = 1;
  if (stopFd_ >= 0 && write(stopFd_, &one, sizeof one) < 0) {
    // Without the stop event the watcher would never end; leave it to the process's exit.
    thread_.detach();
  }
  if (thread_.joinable()) thread_.join();
  if (signalFd_ >= 0) close(signalFd_);
  if (stopFd_ >= 0) close(stopFd_);
}

void ShutdownWatcher::Watch(HMQ queue, long seconds) {
  pthread_setname_np(pthread_self(), "pmshell-signals");  // for per-thread figures
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    int timeout = -1;
    if (seconds >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    int ready = poll(fds, 2, timeout);
    if (ready < 0) continue;  // interrupted; the deadline still holds
    if (fds[1].revents) return;
    if (ready == 0 || fds[0].revents) {
      WinPostQueueMsg(queue, WM_QUIT, 0, 0);
      return;
    }
  }
}

}  // namespace shell
