// A simulated machine whose drive C: is a given directory, for tests that pass OS/2 paths.
#pragma once

#include <fstream>
#include <string>

namespace testing_machine {

// Writes the machine file and answers its path.
inline std::string WriteMachineFile(const std::string& path, const std::string& driveC) {
  std::ofstream file(path, std::ios::trunc);
  file << "[machine]\nboot-drive = c\nmem-avail = 536870912\nclock = frozen\n"
          "date-time = 2026-12-16 12:07:34\nprocessors = 1\ncpu-load = 25\n"
          "[drive c]\ndir = "
       << driveC << "\ndevice = fixed\nfs = HPFS\ntotal = 100000000\nfree = 25000000\n";
  return path;
}

}  // namespace testing_machine
