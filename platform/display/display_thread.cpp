/*
 * Wakes a display thread through a nonblocking eventfd: writes from other threads add up in its
 * counter, and one read empties it.
 */
#include "display/display_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pmhost {

DisplayThreadState::DisplayThreadState() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DisplayThreadState::~DisplayThreadState() {
  close(wakeFd_);
}

void DisplayThreadState::Wake() {
  std::uint64_t one = 1;
  ssize_t n = write(wakeFd_, &one, sizeof one);
  (void)n;  // a full counter already means "wake up"
}

void DisplayThreadState::DrainWake() {
  std::uint64_t count;
  ssize_t n = read(wakeFd_, &count, sizeof count);
  (void)n;
}

void DisplayThreadState::WaitForWake() {
  pollfd wake{wakeFd_, POLLIN, 0};
  // No timeout; a signal can also end the poll, so the caller rechecks `stop`.
  poll(&wake, 1, -1);
  DrainWake();
}

}  // namespace pmhost
