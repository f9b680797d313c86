// A simulated machine with one drive in a temporary folder, a class registry naming the library
// on that drive, and the headless display, for the panel's benchmarks.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/doscalls.h"
#include "pm/win.h"
#include "tests/pm/quiet_window.h"

namespace panelbench {

// Everything stays for the life of the benchmark process; the folder goes when it ends.
inline void SetUpMachineAndDisplay() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string pattern = (std::filesystem::temp_directory_path() / "lumaris-bench-XXXXXX").string();
  static const std::filesystem::path root = mkdtemp(pattern.data());
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  });
  std::filesystem::create_directories(root / "home");
  std::filesystem::create_directories(root / "c" / "lumaris");
  setenv("PMSHELL_HOME", (root / "home").c_str(), 1);
  pmhost::SettleHomeDirectory(nullptr);
  std::ofstream(root / "home" / "classes") << "[classes]\nWPLumaris = c:\\lumaris\\wplumars.dll\n";
  std::ofstream(root / "machine.ini")
      << "[machine]\nboot-drive = c\nmem-avail = 536870912\nms-since-boot = 60000\n"
         "date-time = 2026-12-16 12:07:34\nclock = frozen\nprocessors = 2\ncpu-load = 25\n"
         "[drive c]\ndir = "
      << (root / "c").string()
      << "\ndevice = fixed\nfs = HPFS\ntotal = 100000000\nfree = 25000000\n";
  std::string error;
  if (!pmhost::UseSimulatedMachine((root / "machine.ini").c_str(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, &error);
  const HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "PanelBenchDrawer", QuietWindowProc, 0, 0);
}

inline HWND NewDrawer() {
  return WinCreateWindow(HWND_DESKTOP, "PanelBenchDrawer", "", WS_VISIBLE, 0, 100, 200, 80,
                         NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
}

}  // namespace panelbench
