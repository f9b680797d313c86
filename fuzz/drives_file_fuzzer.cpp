// The drive map ($PMSHELL_HOME/drives) and the remembered drive letters, which share its form.
// Every drive read is C: to Z: on an absolute folder; every bad line is named with its line; the
// letters written back read the same; and the letters handed out by a run of mounts and unmounts
// drawn from the input never move or pass to another mount point.
#include <algorithm>
#include <map>

#include "fuzz_check.h"
#include "kernel/drive_letters.h"
#include "kernel/drives_file.h"

using namespace pmhost::kernel;

namespace {

void CheckParsed(const DrivesFile& file) {
  for (std::size_t i = 0; i < file.dirs.size(); ++i) {
    if (!file.dirs[i]) continue;
    FUZZ_CHECK(i >= 2, "a drive before C:");
    const std::string& dir = *file.dirs[i];
    FUZZ_CHECK(!dir.empty() && dir.front() == '/', "a folder that is not absolute");
    FUZZ_CHECK(dir == "/" || dir.back() != '/', "a folder with a trailing slash");
  }
  for (const std::string& error : file.errors) {
    FUZZ_CHECK(error.starts_with("drives:"), error.c_str());
  }
}

// The letters that a process gives, mount change after mount change.
void CheckLettersStayPut(const DrivesFile& remembered, std::string_view script) {
  DriveLetters letters;
  letters.Remember(remembered.dirs);
  std::map<std::string, std::size_t> letterOf;
  std::map<std::size_t, std::string> ownerOf;
  // Each byte mounts (or unmounts, when already there) one of eight mount points.
  std::vector<std::string> mounted = {"/"};
  for (const char step : script.substr(0, 64)) {
    const std::string point = "/m" + std::to_string(static_cast<unsigned char>(step) % 40);
    const auto it = std::find(mounted.begin(), mounted.end(), point);
    if (it == mounted.end()) {
      mounted.push_back(point);
    } else {
      mounted.erase(it);
    }
    const DriveLetterMap now = letters.Assign(mounted);
    FUZZ_CHECK(now[2] == "/", "C: is not the root file system");
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (!now[i]) continue;
      FUZZ_CHECK(i >= 2, "a letter before C:");
      const auto [owner, newOwner] = ownerOf.emplace(i, *now[i]);
      FUZZ_CHECK(owner->second == *now[i], "a letter passed to another mount point");
      const auto [letter, newLetter] = letterOf.emplace(*now[i], i);
      FUZZ_CHECK(letter->second == i, "a mount point changed its letter");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);
  const DrivesFile file = ParseDrivesFile(text, "drives");
  CheckParsed(file);

  // What the remembered letters write back reads again as the same letters.
  DriveLetters letters;
  letters.Remember(file.dirs);
  const std::string written = FormatDriveLetters(letters.Remembered());
  const DrivesFile reread = ParseDrivesFile(written, "drives");
  FUZZ_CHECK(reread.errors.empty(), written.c_str());
  FUZZ_CHECK(FormatDriveLetters(reread.dirs) == written, "the letters do not read back the same");

  CheckLettersStayPut(file, text);
  return 0;
}
