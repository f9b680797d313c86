// The command line of pmshell.
#pragma once

#include <optional>
#include <string>

namespace shell {

struct ShellOptions {
  bool headless = false;
  std::string machineFile;   // empty: the real machine
  long seconds = -1;         // below 0: run until closed
  std::string snapshotFile;  // empty: no snapshot
  long traceLevel = 0;
  bool help = false;
};

inline constexpr const char* kUsage =
    "usage: pmshell [--headless] [--machine FILE] [--seconds N] [--snapshot FILE.png] "
    "[--trace N]\n";

// The options, or nothing with *error naming the argument at fault.
std::optional<ShellOptions> ParseShellOptions(int argc, const char* const* argv,
                                              std::string* error);

}  // namespace shell
