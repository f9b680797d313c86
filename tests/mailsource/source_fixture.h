// A simulated machine whose drive C: is a temporary folder, for the looks at Maildir folders and
// the netrc files that the mailbox sources use.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/doscalls.h"

namespace sourcetest {

namespace fs = std::filesystem;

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
