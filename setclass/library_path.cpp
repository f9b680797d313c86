#include "setclass/library_path.h"

#include "kernel/doscalls.h"

namespace setclass {

std::string JoinLibraryPath(ULONG driveNumber, std::string_view directory) {
  std::string path;
  path += static_cast<char>('a' + driveNumber - 1);
  path += ":\\";
  path += directory;
  if (!directory.empty()) path += '\\';
  path += "wplumars.dll";
  if (path.size() > kMaxLibraryPath) return {};
  return path;
}

std::string CurrentLibraryPath() {
  ULONG drive = 0;
  ULONG drives = 0;
  DosQueryCurrentDisk(&drive, &drives);
  // Room for the directory: the whole buffer less the drive, colon and backslash.
  char directory[kMaxLibraryPath + 1 - 3] = {};
  ULONG size = sizeof directory;
  if (DosQueryCurrentDir(drive, directory, &size) != NO_ERROR) return {};
  return JoinLibraryPath(drive, directory);
}

}  // namespace setclass
