// Kills a process that saves the settings over and over with SIGKILL at a random moment, and
// looks at the file each time: it must always be a whole record of 546 bytes, the last one saved
// or the one before, never short and never mixed.
//   settings_kill_during_save [rounds] [longest delay in microseconds]
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "kernel/doscalls.h"
#include "settings/library_files.h"
#include "settings/settings.h"

namespace {

// Every save writes the counter into the seen size and its text into both text fields, so that
// a record mixed from two saves shows.
void SaveForever(LONG first) {
  for (LONG n = first;; ++n) {
    Settings.mailSeenSize.store(n);
    const std::string text = "record " + std::to_string(n);
    {
      std::lock_guard lock(SettingsTextLock);
      std::snprintf(Settings.mailFile, SETTINGS_TEXT_SIZE, "%s", text.c_str());
      std::snprintf(Settings.mailReader, SETTINGS_TEXT_SIZE, "%s", text.c_str());
    }
    SaveSettings();
  }
}

// The counter of a whole record, or -1 when the file is not one.
LONG CheckRecord(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.size() != SETTINGS_FILE_SIZE) return -1;
  LONG n = 0;
  std::memcpy(&n, bytes.data() + 26, sizeof n);
  const std::string text = "record " + std::to_string(n);
  for (std::size_t offset : {34u, 34u + SETTINGS_TEXT_SIZE}) {
    if (std::strcmp(bytes.data() + offset, text.c_str()) != 0) return -1;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  const int longestDelay = argc > 2 ? std::atoi(argv[2]) : 20000;
  std::string pattern = (std::filesystem::temp_directory_path() / "lumaris-kill-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const std::filesystem::path root = pattern;
  std::filesystem::create_directories(root / "c");
  const std::filesystem::path machine = root / "machine.ini";
  std::ofstream(machine) << "[machine]\nboot-drive = c\n[drive c]\ndir = " << (root / "c").string()
                         << "\nfs = HPFS\ntotal = 100000000\nfree = 25000000\n";
  setenv("PMSHELL_MACHINE", machine.c_str(), 1);
  const std::filesystem::path file = root / "c" / "wplumars.cfg";

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay(0, longestDelay);
  LONG last = 0;
  int damaged = 0, lost = 0;
  for (int round = 0; round < rounds; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      SetClassFilePath("C:\\WPLUMARS.DLL");
      LoadSettings();
      SaveForever(last + 1);
    }
    usleep(static_cast<useconds_t>(delay(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!std::filesystem::exists(file)) continue;  // killed before its first save
    const LONG n = CheckRecord(file);
    if (n < 0) {
      ++damaged;
      std::fprintf(stderr, "round %d: the settings file is not a whole record\n", round);
    } else if (n < last) {
      ++lost;
      std::fprintf(stderr, "round %d: record %d went back to %d\n", round, last, n);
    } else {
      last = n;
    }
  }
  std::printf("%d kills during saves: %d damaged files, %d records gone back; last record %d\n",
              rounds, damaged, lost, last);
  std::filesystem::remove_all(root);
  return damaged == 0 && lost == 0 ? 0 : 1;
}
