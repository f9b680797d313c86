// Waiting in a test for something another process or thread does: the thing itself is asked
// for again and again until it holds or a deadline passes. A slow or loaded machine only makes
// the test slower; the deadline is reached only when the thing never happens, and then the
// test fails instead of hanging.
#pragma once

#include <chrono>
#include <thread>

namespace testing_wait {

inline constexpr std::chrono::seconds kDeadline{60};

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = kDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace testing_wait
