// What a display thread and the threads that ask things of it share: the count of requests
// made and handled, the Settle() waiting for a pass, the stop, and the wake-up descriptor that
// ends the thread's poll() when a request comes. The x11 and wayland drivers keep their queued
// requests under the same lock. Exported, since the Wayland driver is a module of its own
// (display/wayland_module.h).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

class DisplayThreadState {
 public:
  DisplayThreadState();
  ~DisplayThreadState();
  DisplayThreadState(const DisplayThreadState&) = delete;
  DisplayThreadState& operator=(const DisplayThreadState&) = delete;

  // Guards the fields below and the driver's queued requests; never held while the display's
  // connection is used.
  std::mutex lock;
  std::uint64_t requested = 0, done = 0;
  std::uint64_t syncWanted = 0;  // the latest request a Settle() waits for
  bool stop = false;

  int wakeFd() const { return wakeFd_; }
  // Caller holds `lock`.
  void Request() {
    ++requested;
    Wake();
  }
  // From any thread, with or without `lock`.
  void Wake();
  // Asks the display thread to end, and ends every Settle() waiting on it; the driver joins the
  // thread after this. Caller does not hold `lock`.
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(lock);
      stop = true;
      settled_.notify_all();
    }
    Wake();
  }
  // The display thread, after poll() found the descriptor readable.
  void DrainWake();
  // Caller holds `lock`: the pass that began at request `seen` has ended.
  void PassDone(std::uint64_t seen) {
    done = seen;
    settled_.notify_all();
  }
  // Returns once a pass begun after the call has ended, the thread stops or `gone()` holds
  // (the server went away).
  template <typename Gone>
  void WaitForPass(Gone gone) {
    std::unique_lock<std::mutex> guard(lock);
    std::uint64_t wanted = ++requested;
    syncWanted = wanted;
    Wake();
    settled_.wait(guard, [&] { return done >= wanted || stop || gone(); });
  }
  // The server is gone: `lost()` (the sink's DisplayLost) is called once without the lock,
  // then every Settle() is answered until the driver stops. Called and returns with `guard`
  // (on `lock`) held.
  template <typename Lost>
  void ServeUntilStopped(std::unique_lock<std::mutex>& guard, Lost lost) {
    guard.unlock();
    lost();
    guard.lock();
    while (!stop) {
      PassDone(requested);
      guard.unlock();
      WaitForWake();
      guard.lock();
    }
  }

 private:
  void WaitForWake();

  std::condition_variable settled_;
  int wakeFd_;
};

}  // namespace pmhost

PMHOST_API_END
