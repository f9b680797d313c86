// A simulated machine whose drive C: is a temporary folder, for the looks at Maildir folders and
// the netrc files that the mailbox sources use.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/doscalls.h"

namespace sourcetest {

namespace fs = std::filesystem;

// Environment variables put back as they were (or unset) when this goes.
class SavedEnvironment {
 public:
  explicit SavedEnvironment(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~SavedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumaris-source-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directories(Drive());
    const fs::path machine = root_ / "machine.ini";
    std::ofstream(machine) << "[machine]\nboot-drive = c\n[drive c]\ndir = " << Drive().string()
                           << "\ndevice = fixed\nfs = HPFS\ntotal = 100000000\nfree = 25000000\n";
    std::string error;
    ASSERT_TRUE(pmhost::UseSimulatedMachine(machine.c_str(), &error)) << error;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path Drive() const { return root_ / "c"; }
  void MakeMaildir(const std::string& name) const {
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(Drive() / name / sub);
  }

  fs::path root_;
};

}  // namespace sourcetest
