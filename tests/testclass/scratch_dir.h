// A fresh directory under /tmp for one test, removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_scratch {

// Creates a uniquely named directory on construction and deletes its whole tree on destruction, so
// tests running side by side do not share files. Copying is deleted because two owners would
// remove the same tree.
class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/lumaris-test-XXXXXX";
    // mkdtemp fills in the X's of the local array, whose text is then copied; after a failure
    // path_ is empty and the destructor removes nothing.
    path_ = mkdtemp(name) ? name : "";
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace testing_scratch
