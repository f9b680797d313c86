/*
 * Turns a drawn text into one escaped line and appends it to the journal file. The variable is
 * read and the file opened and closed again on every call, so each line is on file when the call
 * returns.
 */
#include "display/journal.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pmhost {
namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that UTF-8 bytes above 0x7F don't compare as negative and get escaped as control
  // characters.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Four characters and the closing null: a newline becomes \x0A.
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void JournalText(const std::string& window, LONG x, LONG y, LONG color, std::string_view text) {
  const char* path = std::getenv("PMSHELL_JOURNAL");
  if (!path || !*path) return;
  std::string line = "text " + window + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(color) + " \"" + Escaped(text) + "\"\n";
  // One append per line under a lock, so lines of threads drawing at once never interleave.
  static std::mutex lock;
  std::lock_guard guard(lock);
  if (FILE* file = std::fopen(path, "a")) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

}  // namespace pmhost
