// The process's current drive and the current directory of each drive. The current drive's
// directory is also the process's working directory, so that a program started from here
// starts there.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kernel/paths.h"

namespace pmhost::kernel {

namespace {

std::mutex g_mutex;
// Guarded by g_mutex. Its map also serves as the mark of which drive map the directories belong
// to.
PathState g_state;

// Called with g_mutex held.
void StartFromWorkingDirectory(std::shared_ptr<const DriveMap> map) {
  // A new map may put other directories behind the same letters, so every drive's remembered
  // directory is dropped along with the old one.
  g_state.map = std::move(map);
  g_state.current = CurrentDirectories{};
  // With a null buffer getcwd allocates the text itself, hence the free below, which accepts null
  // when getcwd failed.
  char* cwd = getcwd(nullptr, 0);
  ULONG drive = 0;
  std::string relative;
  if (cwd != nullptr && TranslateLinuxPath(cwd, *g_state.map, &drive, &relative)) {
    g_state.current.drive = drive;
    g_state.current.dirs[drive - 1] = relative;
  } else {
    g_state.current.drive = CurrentMachine()->BootDrive();
  }
  std::free(cwd);
}

// Called with g_mutex held.
PathState& Refreshed() {
  auto map = CurrentMachine()->Drives();
  // Compares the pointers, not the contents: any new map object starts the state over. The first
  // call gets here too, as g_state begins without a map.
  if (map != g_state.map) StartFromWorkingDirectory(std::move(map));
  return g_state;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

APIRET ErrorOfChdir(int error) {
  return error == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
}

}  // namespace

// Hands out a copy made under the lock, which later directory changes do not touch.
PathState CurrentPaths() {
  std::lock_guard lock(g_mutex);
  return Refreshed();
}

// Only the copying is done under g_mutex; the translation runs after it is released. The shared
// pointer keeps this map alive even if another thread replaces it meanwhile.
APIRET ResolveOs2Path(PCSZ os2Path, std::string* linuxPath, FoundStatus* found) {
  if (os2Path == nullptr) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<const DriveMap> map;
  CurrentDirectories current;
  {
    std::lock_guard lock(g_mutex);
    PathState& state = Refreshed();
    map = state.map;
    current = state.current;
  }
  return TranslateOs2Path(os2Path, *map, current, linuxPath, found);
}

}  // namespace pmhost::kernel

using namespace pmhost::kernel;

APIRET DosQueryCurrentDisk(ULONG* pdisknum, ULONG* plogical) {
  if (pdisknum == nullptr || plogical == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(g_mutex);
  PathState& state = Refreshed();
  *pdisknum = state.current.drive;
  *plogical = state.map->LogicalBits();
  return NO_ERROR;
}

APIRET DosQueryCurrentDir(ULONG disknum, char* pBuf, ULONG* pcbBuf) {
  // A null buffer is allowed with length 0, which asks for the length needed: even a root, an
  // empty text, needs 1 byte, so that call ends in ERROR_BUFFER_OVERFLOW before the copy.
  if (pcbBuf == nullptr || (pBuf == nullptr && *pcbBuf != 0) || disknum > 26) {
    return ERROR_INVALID_PARAMETER;
  }
  std::lock_guard lock(g_mutex);
  PathState& state = Refreshed();
  const ULONG drive = disknum == 0 ? state.current.drive : disknum;
  if (state.map->Find(drive) == nullptr) return ERROR_INVALID_DRIVE;
  const std::string& dir = state.current.dirs[drive - 1];
  if (dir.size() + 1 > *pcbBuf) {
    *pcbBuf = static_cast<ULONG>(dir.size() + 1);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(pBuf, dir.c_str(), dir.size() + 1);
  return NO_ERROR;
}

APIRET DosSetDefaultDisk(ULONG disknum) {
  std::lock_guard lock(g_mutex);
  PathState& state = Refreshed();
  const Drive* drive = state.map->Find(disknum);
  if (drive == nullptr) return ERROR_INVALID_DRIVE;
  // A reference into the shared state, so clearing it below also resets the drive's remembered
  // directory to its root.
  std::string& dir = state.current.dirs[disknum - 1];
  std::string linuxPath;
  if (TranslateOs2Path(Os2PathOf(disknum, dir), *state.map, state.current, &linuxPath) !=
          NO_ERROR ||
      chdir(linuxPath.c_str()) != 0) {
    // The drive's current directory has gone away meanwhile: its root serves.
    if (chdir(drive->dir.c_str()) != 0) return ErrorOfChdir(errno);
    dir.clear();
  }
  // Set only once chdir has succeeded, so a failed call leaves the current drive as it was.
  state.current.drive = disknum;
  return NO_ERROR;
}

APIRET DosSetCurrentDir(PCSZ pszDir) {
  if (pszDir == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(g_mutex);
  PathState& state = Refreshed();
  ULONG drive = 0;
  std::vector<std::string> components;
  APIRET rc = SplitOs2Path(pszDir, *state.map, state.current, &drive, &components);
  if (rc != NO_ERROR) return rc;
  const std::string linuxPath = MatchComponents(state.map->Find(drive)->dir, components);
  if (!IsDirectory(linuxPath)) return ERROR_PATH_NOT_FOUND;
  // Only a change on the current drive moves the process. For another drive the directory is just
  // recorded, and DosSetDefaultDisk goes there when that drive is chosen.
  if (drive == state.current.drive && chdir(linuxPath.c_str()) != 0) return ErrorOfChdir(errno);
  // Kept as stored on disk, so that it reads back in the case the file system has.
  ULONG holder = 0;
  std::string relative;
  // The directory may translate back to another drive, for example where one drive's directory
  // lies inside another's. The entry must stay relative to the drive that was asked for, so it is
  // then built from the path's own components.
  if (!TranslateLinuxPath(linuxPath, *state.map, &holder, &relative) || holder != drive) {
    relative.clear();
    for (const std::string& c : components) relative += (relative.empty() ? "" : "\\") + c;
  }
  state.current.dirs[drive - 1] = relative;
  return NO_ERROR;
}
