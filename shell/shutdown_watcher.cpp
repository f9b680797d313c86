#include "shell/shutdown_watcher.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <climits>
#include <cstdint>

#include "pm/win.h"

namespace shell {
namespace {

using Clock = std::chrono::steady_clock;

sigset_t ShutdownSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

// Ends the process as the signal would have, had it not been blocked: its parent sees it ended
// by that signal, which is also what lets a script stop on an interrupt.
[[noreturn]] void EndBySignal(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the signal's default ends the process
}

// Empties the wake event, so that poll() waits on it again.
void TakeWake(int fd) {
  std::uint64_t count = 0;
  if (read(fd, &count, sizeof count) < 0) return;  // already empty
}

}  // namespace

int PollTimeout(Clock::time_point deadline, Clock::time_point now) {
  if (deadline <= now) return 0;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  return left < INT_MAX ? static_cast<int>(left) : INT_MAX;
}

ShutdownWatcher::ShutdownWatcher() {
  sigset_t signals = ShutdownSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signalFd_ = signalfd(-1, &signals, SFD_CLOEXEC);
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread([this] { Watch(); });
}

ShutdownWatcher::~ShutdownWatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  std::uint64_t one = 1;
  if (wakeFd_ < 0 || write(wakeFd_, &one, sizeof one) < 0) {
    // Without the wake event the watcher would never end; leave it to the process's exit.
    thread_.detach();
  }
  if (thread_.joinable()) thread_.join();
  if (signalFd_ >= 0) close(signalFd_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

void ShutdownWatcher::EndThrough(HMQ queue, long seconds) {
  {
    std::lock_guard lock(mutex_);
    queue_ = queue;
    if (seconds >= 0) deadline_ = Clock::now() + std::chrono::seconds(seconds);
  }
  std::uint64_t one = 1;
  // A watcher that is not woken keeps to the old deadline until its next signal; the signals
  // still reach the queue, which it reads afresh for each.
  if (write(wakeFd_, &one, sizeof one) < 0) return;
}

void ShutdownWatcher::Watch() {
  pthread_setname_np(pthread_self(), "pmshell-signals");  // for per-thread figures
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    Clock::time_point deadline;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      deadline = deadline_;
    }
    const bool timed = deadline != Clock::time_point::max();
    const int ready = poll(fds, 2, timed ? PollTimeout(deadline, Clock::now()) : -1);
    if (ready < 0) continue;  // interrupted; the deadline still holds
    if (fds[1].revents) {
      TakeWake(wakeFd_);
      continue;  // stopping, or a queue and a deadline handed over
    }
    int signal = 0;
    if (fds[0].revents) {
      signalfd_siginfo info{};
      if (read(signalFd_, &info, sizeof info) != sizeof info) continue;
      signal = static_cast<int>(info.ssi_signo);
    } else if (!timed || Clock::now() < deadline) {
      continue;  // a step of a far deadline
    }
    HMQ queue;
    {
      std::lock_guard lock(mutex_);
      queue = queue_;
    }
    if (!queue) EndBySignal(signal);
    WinPostQueueMsg(queue, WM_QUIT, 0, 0);
    if (signal != 0) AwaitOrderedEnd(signal);
    return;
  }
}

void ShutdownWatcher::AwaitOrderedEnd(int signal) {
  const auto deadline = Clock::now() + kOrderedEndTime;
  pollfd wake = {wakeFd_, POLLIN, 0};
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    const auto now = Clock::now();
    if (now >= deadline) EndBySignal(signal);
    if (poll(&wake, 1, PollTimeout(deadline, now)) > 0) TakeWake(wakeFd_);
  }
}

}  // namespace shell
