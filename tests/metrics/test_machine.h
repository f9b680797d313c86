// A simulated machine for the metrics and settings tests: a temporary directory that holds the
// machine file and one folder per drive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/doscalls.h"

struct TestDrive {
  char letter = 'c';
  const char* device = "fixed";
  const char* fileSystem = "HPFS";
  std::uint64_t totalBytes = 100000000;
  std::uint64_t freeBytes = 25000000;
};

class TestMachine {
 public:
  TestMachine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumaris-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  ~TestMachine() {
    pmhost::UseLinuxMachine();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // The Linux directory that holds drive `letter`'s files.
  std::filesystem::path DriveDir(char letter) const { return root_ / std::string(1, letter); }

  // Writes `content` into a file of drive `letter` (relative path with '/').
  void WriteFile(char letter, const std::string& relativePath, const std::string& content) const {
    const std::filesystem::path path = DriveDir(letter) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  // Makes the machine current with these drives; the boot drive is the first one unless named.
  void Use(std::initializer_list<TestDrive> drives, char bootDrive = 0,
           std::uint64_t memAvail = 536870912) {
    std::string text = "[machine]\nprocessors = 1\ncpu-load = 25\n";
    text += "mem-avail = " + std::to_string(memAvail) + "\n";
    text += "boot-drive = ";
    text += bootDrive != 0 ? bootDrive : (drives.size() > 0 ? drives.begin()->letter : 'c');
    text += "\n";
    for (const TestDrive& drive : drives) {
      std::filesystem::create_directories(DriveDir(drive.letter));
      text += "[drive " + std::string(1, drive.letter) + "]\n";
      text += "dir = " + DriveDir(drive.letter).string() + "\n";
      text += std::string("device = ") + drive.device + "\n";
      text += std::string("fs = ") + drive.fileSystem + "\n";
      text += "total = " + std::to_string(drive.totalBytes) + "\n";
      text += "free = " + std::to_string(drive.freeBytes) + "\n";
    }
    const std::filesystem::path machineFile = root_ / "machine.ini";
    std::ofstream(machineFile) << text;
    std::string error;
    ASSERT_TRUE(pmhost::UseSimulatedMachine(machineFile.c_str(), &error)) << error;
  }

 private:
  std::filesystem::path root_;
};
