// A kernel text file that is read again and again: kept open and read from its start with one
// pread, into a buffer that grows only when the file does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

class ProcFile {
 public:
  explicit ProcFile(std::string path);
  ~ProcFile();
  ProcFile(const ProcFile&) = delete;
  ProcFile& operator=(const ProcFile&) = delete;

  // The file's whole current text; empty when it cannot be read. Valid until the next Read.
  std::string_view Read();
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::vector<char> buffer_;
};

}  // namespace pmhost::kernel

PMHOST_API_END
