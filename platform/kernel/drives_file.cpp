/*
 * Turns the text of the drive map into a table of directories by letter. Each line is cut at '#',
 * trimmed and split at the first '='; a faulty one adds one message and reading goes on with the
 * next.
 */
#include "kernel/drives_file.h"

#include "kernel/text_scan.h"

namespace pmhost::kernel {

unsigned DriveNumberFromLetter(std::string_view letter) {
  if (letter.size() != 1) return 0;
  const char c = static_cast<char>(letter[0] | 0x20);
  return c >= 'c' && c <= 'z' ? static_cast<unsigned>(c - 'a' + 1) : 0;
}

DrivesFile ParseDrivesFile(std::string_view text, const std::string& fileName) {
  DrivesFile file;
  int lineNumber = 0;
  while (!text.empty()) {
    std::string_view line = TakeLine(&text);
    // Counted before blank and comment lines are skipped, so that messages give the file's real
    // line numbers.
    ++lineNumber;
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto fail = [&](const std::string& what) {
      file.errors.push_back(fileName + ":" + std::to_string(lineNumber) + ": " + what);
    };
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      fail("expected \"letter = directory\"");
      continue;
    }
    const std::string_view letter = Trim(line.substr(0, equals));
    const std::string_view dir = Trim(line.substr(equals + 1));
    const unsigned drive = DriveNumberFromLetter(letter);
    if (drive == 0) {
      fail("\"" + std::string(letter) + "\" is not a drive letter from c to z");
    } else if (dir.empty() || dir.front() != '/') {
      // A letter's first directory stands; a repeat is only reported.
      fail("the directory of drive " + std::string(letter) + " must be an absolute path");
    } else if (file.dirs[drive - 1]) {
      fail("drive " + std::string(letter) + " is given twice");
    } else {
      // Trailing slashes go, so "/home/" is kept as "/home", while "/" itself stays.
      std::string d(dir);
      while (d.size() > 1 && d.back() == '/') d.pop_back();
      file.dirs[drive - 1] = std::move(d);
    }
  }
  return file;
}

}  // namespace pmhost::kernel
