// What the end-to-end tests of pmshell share: the class library installed and registered as a
// user would, the files the shell writes, the drawing journal's lines (the texts it draws)
// waited for until they come, and where a dialog item lies on a settings page.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "controls/controls.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"
#include "testclass/wait_until.h"

namespace shell_e2e {

// The class library and its help beside it in PANEL, the shell's home in home, a simulated
// machine whose drive C: is `root`, and the library registered as the LaunchPad's replacement
// by setclass with `env`. Answers the machine file; empty when the registration failed.
inline std::string InstallPanel(const testing_scratch::ScratchDir& root, const std::string& bin,
                                std::map<std::string, std::string> env) {
  std::filesystem::create_directories(root / "home");
  std::filesystem::create_directories(root / "PANEL");
  std::filesystem::copy_file(bin + "/wplumars.dll", root / "PANEL/wplumars.dll");
  std::filesystem::copy_file(bin + "/wplumars.hlp", root / "PANEL/wplumars.hlp");
  const std::string machine = testing_machine::WriteMachineFile(root / "machine", root.path());
  env["PMSHELL_HOME"] = root / "home";
  env["PMSHELL_MACHINE"] = machine;
  auto registered = testing_process::Run({bin + "/setclass", "-r"}, root / "PANEL", env);
  return registered.out.find("replaced LaunchPad with Lumaris !") != std::string::npos ? machine
                                                                                       : "";
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits for a line of the journal that starts with `start` and holds `text`.
inline bool JournalShows(const std::filesystem::path& journal, const std::string& text,
                         const std::string& start = "text ") {
  return testing_wait::WaitUntil([&] {
    std::istringstream lines(ReadFile(journal));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(start, 0) == 0 && line.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

// Where a dialog item's middle lies on a page, in pels: the same dialog font measures the units
// here as in the shell (the test starts the platform's headless display for it).
inline POINTL ItemMiddle(LONG x, LONG y, LONG cx, LONG cy) {
  return {pmhost::DialogUnitsToPelsX(x) + pmhost::DialogUnitsToPelsX(cx) / 2,
          pmhost::DialogUnitsToPelsY(y) + pmhost::DialogUnitsToPelsY(cy) / 2};
}

}  // namespace shell_e2e
