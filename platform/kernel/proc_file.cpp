#include "kernel/proc_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pmhost::kernel {

// A page holds any of the files read on a small machine; a larger file grows the buffer on its
// first read, and it stays grown. The buffer is zero-filled, so a larger start would be memory
// resident for nothing.
ProcFile::ProcFile(std::string path) : path_(std::move(path)), buffer_(4096) {}

ProcFile::~ProcFile() {
  if (fd_ >= 0) close(fd_);
}

std::string_view ProcFile::Read() {
  if (fd_ < 0) {
    fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return {};
  }
  for (;;) {
    ssize_t n = pread(fd_, buffer_.data(), buffer_.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    // A read that fills the buffer may have been cut short: the text must be whole, because a
    // cut line would give a wrong number rather than none.
    if (static_cast<std::size_t>(n) < buffer_.size()) {
      return std::string_view(buffer_.data(), static_cast<std::size_t>(n));
    }
    buffer_.resize(buffer_.size() * 2);
  }
}

}  // namespace pmhost::kernel
