#include "kernel/child_processes.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace pmhost::kernel {

namespace {

// Reapers may still be waiting while the process exits, so these are never destroyed.
std::mutex& g_mutex = *new std::mutex;
std::condition_variable& g_reaped = *new std::condition_variable;
std::deque<pid_t>& g_recent = *new std::deque<pid_t>;  // the last children reaped

}  // namespace

void ReapWhenDone(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(g_mutex);
    g_recent.push_back(pid);
    if (g_recent.size() > 64) g_recent.pop_front();
    g_reaped.notify_all();
  }).detach();
}

bool WaitUntilReaped(pid_t pid, int timeoutMs) {
  std::unique_lock lock(g_mutex);
  return g_reaped.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (pid_t p : g_recent) {
      if (p == pid) return true;
    }
    return false;
  });
}

}  // namespace pmhost::kernel
