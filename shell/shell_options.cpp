/*
 * Turns the argument vector into a ShellOptions in one pass from left to right. A flag sets its
 * field and the pass goes on, while an option with a value also consumes the argument after it.
 * The first fault ends the pass with a message in *error and no options, so a bad argument after
 * --help is still refused. When an option is repeated, the last one holds.
 */
#include "shell/shell_options.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace shell {
namespace {

// A whole number from 0 to `most`.
bool ParseCount(std::string_view text, long most, long* value) {
  // from_chars takes a minus sign but no plus sign or leading blank, so "-1" parses and falls to
  // the range check, while "+5" fails at once. "5s" stops at the s, short of the end, and is
  // refused too.
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc{} && end == text.data() + text.size() && *value >= 0 && *value <= most;
}

}  // namespace

std::optional<ShellOptions> ParseShellOptions(int argc, const char* const* argv,
                                              std::string* error) {
  ShellOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--headless") {
      options.headless = true;
      continue;
    }
    if (option == "--summary") {
      options.summary = true;
      continue;
    }
    if (option == "--help" || option == "-h") {
      options.help = true;
      continue;
    }
    if (option == "--version") {
      options.version = true;
      continue;
    }
    bool takesValue = option == "--machine" || option == "--seconds" || option == "--snapshot" ||
                      option == "--trace";
    if (!takesValue) {
      *error = "unknown option: " + std::string(option);
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      *error = std::string(option) + " needs a value";
      return std::nullopt;
    }
    std::string_view value = argv[++i];
    if (value.empty()) {
      *error = std::string(option) + " needs a value";
      return std::nullopt;
    }
    // The two numeric branches are entered only when ParseCount fails; on success the condition
    // itself has already stored the number.
    if (option == "--machine") {
      options.machineFile = value;
    } else if (option == "--snapshot") {
      options.snapshotFile = value;
    } else if (option == "--seconds" && !ParseCount(value, kMostSeconds, &options.seconds)) {
      *error = "--seconds needs a whole number from 0 to " + std::to_string(kMostSeconds) +
               ", not \"" + std::string(value) + "\"";
      return std::nullopt;
    } else if (option == "--trace" &&
               !ParseCount(value, std::numeric_limits<long>::max(), &options.traceLevel)) {
      *error = "--trace needs a whole number of 0 or more, not \"" + std::string(value) + "\"";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace shell
