// The command line of pmshell.
#pragma once

#include <optional>
#include <string>

namespace shell {

// The longest run that --seconds may ask for, about 68 years: far within what the shell's clock
// can count to, and refused beyond rather than cut short or wrapped round.
inline constexpr long kMostSeconds = 2147483647;

struct ShellOptions {
  bool headless = false;
  std::string machineFile;   // empty: the real machine
  long seconds = -1;         // below 0: run until closed
  std::string snapshotFile;  // empty: no snapshot
  long traceLevel = 0;
  bool summary = false;  // print what the panel showed when ending
  bool help = false;
  bool version = false;
};

inline constexpr const char* kUsage =
    "usage: pmshell [--headless] [--machine FILE] [--seconds N] [--snapshot FILE.png] "
    "[--summary]\n"
    "               [--trace N]\n"
    "       pmshell --help | --version\n";

// What --help prints: the usage, then one line for each option.
inline constexpr const char* kHelp =
    "Shows the LaunchPad with its drawer on the X display and runs the class registered to\n"
    "replace it.\n"
    "\n"
    "  --headless          draw into memory only, even when DISPLAY is set\n"
    "  --machine FILE      read every machine figure from a simulated machine file\n"
    "  --seconds N         end in order after N seconds (at most 2147483647)\n"
    "  --snapshot FILE.png write a picture of the pad and drawer when ending\n"
    "  --summary           print the panel's figures when ending, with their units\n"
    "  --trace N           trace level of the object model (0: none)\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "Environment: PMSHELL_HOME (default ~/.config/pmshell), PMSHELL_MACHINE, PMSHELL_SCALE,\n"
    "PMSHELL_JOURNAL, PMSHELL_DISPLAY (wayland, x11 or headless), WAYLAND_DISPLAY, DISPLAY.\n"
    "See pmshell(1).\n";

// The options, or nothing with *error naming the argument at fault.
std::optional<ShellOptions> ParseShellOptions(int argc, const char* const* argv,
                                              std::string* error);

}  // namespace shell
