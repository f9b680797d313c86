// The start of the mail reader: in its own directory, asynchronously, without arguments, with
// the shell's environment. The current drive and the current directories that the start moves
// are given back afterwards, also when the start fails.
#include <cctype>
#include <string>

#include "kernel/doscalls.h"
#include "mail/mail.h"
#include "settings/settings.h"

namespace {

constexpr ULONG FAIL_NAME_SIZE = 256;

std::string ReaderProgram() {
  std::lock_guard lock(SettingsTextLock);
  return Settings.mailReader;
}

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

ULONG DriveNumberOf(char letter) {
  return static_cast<ULONG>(std::tolower(static_cast<unsigned char>(letter)) - 'a' + 1);
}

char DriveLetterOf(ULONG drive) {
  return static_cast<char>('a' + drive - 1);
}

// The current directory of `drive` as a path from its root ("c:\mail"), whatever its length.
std::string CurrentDirectoryOf(ULONG drive) {
  std::string dir(FAIL_NAME_SIZE, '\0');
  ULONG size = static_cast<ULONG>(dir.size());
  APIRET rc = DosQueryCurrentDir(drive, dir.data(), &size);
  if (rc == ERROR_BUFFER_OVERFLOW) {
    dir.assign(size, '\0');
    rc = DosQueryCurrentDir(drive, dir.data(), &size);
  }
  if (rc != NO_ERROR) dir.clear();
  dir.resize(dir.find('\0') == std::string::npos ? dir.size() : dir.find('\0'));
  return std::string{DriveLetterOf(drive), ':', '\\'} + dir;
}

// The reader's directory: everything before its last separator, and a drive's root where that
// would leave only "c:" or nothing.
std::string DirectoryOf(const std::string& program, std::size_t separator) {
  std::string dir = program.substr(0, separator);
  if (dir.empty() || (dir.size() == 2 && HasDriveLetter(dir))) dir += '\\';
  return dir;
}

void Run(const std::string& program) {
  char failName[FAIL_NAME_SIZE] = {};
  RESULTCODES codes;
  DosExecPgm(failName, sizeof failName, EXEC_ASYNC, nullptr, nullptr, &codes, program.c_str());
}

}  // namespace

void StartMailReader() {
  const std::string program = ReaderProgram();
  if (program.empty()) return;
  const std::size_t separator = program.find_last_of("\\/");
  if (separator == std::string::npos) {
    // No directory part: found through the search path, started in the current directory.
    Run(program);
    return;
  }

  ULONG oldDrive = 0;
  ULONG driveMap = 0;
  DosQueryCurrentDisk(&oldDrive, &driveMap);
  const std::string oldDirectory = CurrentDirectoryOf(oldDrive);
  // A directory without a drive letter lies on the current drive.
  const ULONG readerDrive = HasDriveLetter(program) ? DriveNumberOf(program[0]) : oldDrive;
  const bool otherDrive = readerDrive != oldDrive;
  const std::string readerDriveDirectory = otherDrive ? CurrentDirectoryOf(readerDrive) : "";

  if (otherDrive) DosSetDefaultDisk(readerDrive);
  DosSetCurrentDir(DirectoryOf(program, separator).c_str());
  Run(program);

  // The reader's drive keeps its own current directory too, not the reader's.
  if (otherDrive) DosSetCurrentDir(readerDriveDirectory.c_str());
  DosSetDefaultDisk(oldDrive);
  DosSetCurrentDir(oldDirectory.c_str());
}
