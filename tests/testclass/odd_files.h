// Files that a reader must not take for ordinary ones: a FIFO, which holds a plain reader until
// someone writes to it, and a sparse file of terabytes, which takes no room on the disk but would
// take all the memory there is if a reader believed its size.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace testing_files {

inline constexpr off_t kHugeSize = off_t{8} << 40;  // 8 TiB

inline bool MakeFifo(const std::string& path) {
  ::unlink(path.c_str());
  return ::mkfifo(path.c_str(), 0600) == 0;
}

// False where the file system does not allow a file that large.
inline bool MakeHugeSparseFile(const std::string& path) {
  ::unlink(path.c_str());  // a FIFO left there would hold the open
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool grown = ::ftruncate(fd, kHugeSize) == 0;
  ::close(fd);
  return grown;
}

// The odd files, each made by its function: what a table of cases runs through.
struct OddFile {
  const char* name;
  bool (*make)(const std::string& path);
};
inline constexpr OddFile kOddFiles[] = {{"a FIFO", MakeFifo}, {"8 TiB sparse", MakeHugeSparseFile}};

}  // namespace testing_files
