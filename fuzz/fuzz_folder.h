// A temporary folder that lives as long as the harness, for readers that take a file by its
// path. In memory where there is such a folder: a reader or a save that flushes its file to the
// disk would make a run a hundred times slower on a real disk.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fuzz_check.h"

class FuzzFolder {
 public:
  FuzzFolder() {
    const std::filesystem::path parent = std::filesystem::is_directory("/dev/shm")
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "lumaris-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
    path_ = pattern;
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
