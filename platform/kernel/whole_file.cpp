/*
 * Moves whole files between memory and disk through plain descriptors. A read opens the file,
 * checks on the open descriptor that it is a regular file within the caller's limit, then collects
 * chunks until the end; failures after the open share one exit that closes the descriptor and
 * empties the text. A write fills a temporary sibling, which is renamed over the target only after
 * its bytes are written and it is closed.
 */
#include "kernel/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdio>

namespace pmhost::kernel {

namespace {

std::string LimitText(std::size_t limit) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // 1048576 reads "1 MiB", while 1500000, not a whole multiple, reads "1500000 bytes".
  return limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB"
                           : std::to_string(limit) + " bytes";
}

void Refuse(const std::string& path, const std::string& why, std::string* refusal) {
  const std::string message = path + ": " + why + "; not read";
  if (refusal != nullptr) {
    *refusal = message;
  } else {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  }
}

}  // namespace

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A partial write drops only the bytes already taken, so the next round continues behind them.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

WholeFileRead ReadWholeFile(const std::string& path, std::string* text, std::size_t limit,
                            std::string* refusal) {
  text->clear();
  // Without waiting: a FIFO opens at once, so that it can be refused instead of waited for.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return WholeFileRead::kCannotOpen;
  auto fail = [&](WholeFileRead outcome) {
    // close may overwrite errno, which the caller reads for the cause, so it is saved first and
    // put back last.
    const int why = errno;
    ::close(fd);
    text->clear();
    text->shrink_to_fit();
    errno = why;
    return outcome;
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(WholeFileRead::kCannotRead);
  if (!S_ISREG(st.st_mode)) {
    Refuse(path, "not a regular file", refusal);
    return fail(WholeFileRead::kRefused);
  }
  // A file of exactly the limit passes. The size serves only for this early refusal and the
  // reservation; the loop below reads to the real end, since files such as those in /proc report
  // size 0.
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    Refuse(path, "larger than " + LimitText(limit), refusal);
    return fail(WholeFileRead::kRefused);
  }
  text->reserve(static_cast<std::size_t>(st.st_size));
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(WholeFileRead::kCannotRead);
    }
    // A file that grows while it is read is held to the same limit.
    if (text->size() + static_cast<std::size_t>(n) > limit) {
      Refuse(path, "larger than " + LimitText(limit), refusal);
      return fail(WholeFileRead::kRefused);
    }
    text->append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return WholeFileRead::kRead;
}

void MakePrivateFolder(const std::string& path) {
  struct stat st;
  // Anything that already exists at the path ends the recursion. For "/a/b/c" with only "/a"
  // present, "/a/b" is made before "/a/b/c".
  if (path.empty() || ::stat(path.c_str(), &st) == 0) return;
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakePrivateFolder(path.substr(0, slash));
  ::mkdir(path.c_str(), 0700);
}

bool WriteFileReplacing(const std::string& path, std::string_view text) {
  if (path.empty()) return false;
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakePrivateFolder(path.substr(0, slash));
  const std::string temporary = path + ".tmp";
  ::unlink(temporary.c_str());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text);
  // close comes first so that the descriptor is released even after a failed write; the rename is
  // reached only when both succeeded.
  if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace pmhost::kernel
