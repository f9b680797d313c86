// A simulated machine with one drive, C:, in a temporary folder that lives as long as the
// harness: for the readers that take their file from a drive.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "kernel/doscalls.h"

class FuzzMachine {
 public:
  FuzzMachine() : root_(folder_.Path()) {
    std::filesystem::create_directories(root_ / "c");
    const std::filesystem::path machine = root_ / "machine.ini";
    std::ofstream(machine) << "[machine]\nboot-drive = c\nprocessors = 1\ncpu-load = 25\n"
                           << "[drive c]\ndir = " << (root_ / "c").string()
                           << "\nfs = HPFS\ntotal = 100000000\nfree = 25000000\n";
    std::string error;
    FUZZ_CHECK(pmhost::UseSimulatedMachine(machine.c_str(), &error), error.c_str());
  }

  // The Linux path of a file on C: (relative, with '/').
  std::filesystem::path OnC(const std::string& relative) const { return root_ / "c" / relative; }

  void Write(const std::string& relative, std::string_view bytes) const {
    std::ofstream(OnC(relative), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  FuzzFolder folder_;
  const std::filesystem::path& root_;
};
