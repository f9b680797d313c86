/*
 * Translates paths between OS/2 and Linux form against a map of drives. An OS/2 path is split into
 * a drive and a list of components, which are then laid under the drive's directory and matched to
 * the names stored there without regard to case. The other way, the drive with the longest
 * directory over the Linux path is chosen and the rest becomes its relative path. The pmhost
 * functions at the end wrap this for callers.
 */
#include "kernel/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "kernel/mount_table.h"

namespace pmhost::kernel {

namespace {

// Resolves ".." on the text alone, without looking at links. At the top it does nothing, so
// "..\..\x" cannot climb above the drive's directory.
void ApplyComponent(std::string_view part, std::vector<std::string>* components) {
  if (part.empty() || part == ".") return;
  if (part == "..") {
    if (!components->empty()) components->pop_back();
    return;
  }
  components->emplace_back(part);
}

// Doubled or trailing separators yield empty parts, which ApplyComponent drops. The list is added
// to, not replaced, so ".." can also remove components that were there before.
void AppendComponents(std::string_view text, char separator, std::vector<std::string>* components) {
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    ApplyComponent(text.substr(0, end), components);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// lstat does not follow links, so a link whose target is gone still counts as an entry.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case; empty when none does.
std::string FindWithoutCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  // When several names differ only in case, the first that readdir returns wins.
  while (const dirent* entry = readdir(d)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

APIRET SplitOs2Path(std::string_view os2Path, const DriveMap& map,
                    const CurrentDirectories& current, ULONG* drive,
                    std::vector<std::string>* components) {
  std::string path(os2Path);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  std::string_view rest = path;
  *drive = current.drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    // Setting bit 0x20 turns a capital into its small letter: 'C' (0x43) becomes 'c' (0x63), which
    // is drive 3.
    const char letter = static_cast<char>(rest[0] | 0x20);
    if (letter < 'a' || letter > 'z') return ERROR_INVALID_DRIVE;
    *drive = static_cast<ULONG>(letter - 'a' + 1);
    rest.remove_prefix(2);
  } else if (rest.empty()) {
    // Only a wholly empty path is refused; "D:" alone means the current directory of D:.
    return ERROR_PATH_NOT_FOUND;
  }
  if (map.Find(*drive) == nullptr) return ERROR_INVALID_DRIVE;
  components->clear();
  // A relative path starts from the current directory of the named drive, not of the current
  // drive. With "a\b" current on D:, "D:..\x" gives a, x.
  if (rest.empty() || rest.front() != '\\') {
    AppendComponents(current.dirs[*drive - 1], '\\', components);
  }
  AppendComponents(rest, '\\', components);
  return NO_ERROR;
}

std::string MatchComponents(const std::string& dir, const std::vector<std::string>& components,
                            FoundStatus* found) {
  std::string whole = dir;
  for (const std::string& c : components) whole = Join(whole, c);
  // Most paths are given in the case they are stored in.
  FoundStatus exact;
  exact.found = stat(whole.c_str(), &exact.status) == 0;
  // Tells only of the spelling as given; the search below does not update it.
  if (found != nullptr) *found = exact;
  if (components.empty() || exact.found) return whole;

  std::string path = dir;
  std::size_t i = 0;
  // An entry spelled exactly as asked is preferred at each level, and the directory is read only
  // when there is none. If "/c" holds "docs", then DOCS leads to "/c/docs".
  for (; i < components.size(); ++i) {
    std::string next = Join(path, components[i]);
    if (!Exists(next)) {
      const std::string stored = FindWithoutCase(path, components[i]);
      if (stored.empty()) break;
      next = Join(path, stored);
    }
    path = std::move(next);
  }
  // From the first missing name on, the caller's spelling is kept, so a file about to be created
  // gets the name it was given: DOCS\New.txt becomes "/c/docs/New.txt".
  for (; i < components.size(); ++i) path = Join(path, components[i]);
  return path;
}

APIRET TranslateOs2Path(std::string_view os2Path, const DriveMap& map,
                        const CurrentDirectories& current, std::string* linuxPath,
                        FoundStatus* found) {
  ULONG drive = 0;
  std::vector<std::string> components;
  const APIRET rc = SplitOs2Path(os2Path, map, current, &drive, &components);
  // Past this point the drive is known to be in the map, since SplitOs2Path has looked it up.
  if (rc != NO_ERROR) return rc;
  *linuxPath = MatchComponents(map.Find(drive)->dir, components, found);
  return NO_ERROR;
}

bool TranslateLinuxPath(std::string_view linuxPath, const DriveMap& map, ULONG* drive,
                        std::string* relative) {
  if (linuxPath.empty() || linuxPath.front() != '/') return false;
  std::vector<std::string> components;
  // Removes ".", ".." and doubled slashes first, because the prefix test below compares plain
  // text.
  AppendComponents(linuxPath, '/', &components);
  std::string normal;
  for (const std::string& c : components) normal += "/" + c;
  if (normal.empty()) normal = "/";

  const Drive* best = nullptr;
  for (ULONG n = 1; n <= 26; ++n) {
    const Drive* d = map.Find(n);
    // The longest directory wins, so a drive inside another drive's tree is found first; of equal
    // ones the lowest letter stays.
    if (d != nullptr && IsPathPrefix(d->dir, normal) &&
        (best == nullptr || d->dir.size() > best->dir.size())) {
      best = d;
      *drive = n;
    }
  }
  if (best == nullptr) return false;
  // With the drive at "/mnt/d", "/mnt/d/a/b" leaves "/a/b" and ends as "a\b". The drive's own
  // directory leaves an empty string.
  std::string rest = normal.substr(best->dir == "/" ? 1 : best->dir.size());
  if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  *relative = std::move(rest);
  return true;
}

// Drive 3 with "a\b" gives "C:\a\b"; an empty relative path gives the root, "C:\".
std::string Os2PathOf(ULONG drive, const std::string& relative) {
  return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + relative;
}

}  // namespace pmhost::kernel

bool pmhost::Os2ToLinuxPath(const char* os2Path, std::string* linuxPath) {
  if (os2Path == nullptr || linuxPath == nullptr) return false;
  return kernel::ResolveOs2Path(os2Path, linuxPath) == NO_ERROR;
}

bool pmhost::LinuxToOs2Path(const char* linuxPath, std::string* os2Path) {
  if (linuxPath == nullptr || os2Path == nullptr) return false;
  const auto map = kernel::CurrentMachine()->Drives();
  ULONG drive = 0;
  std::string relative;
  if (!kernel::TranslateLinuxPath(linuxPath, *map, &drive, &relative)) return false;
  *os2Path = kernel::Os2PathOf(drive, relative);
  return true;
}

bool pmhost::QueryKernelSwapFile(std::string* os2Path) {
  if (os2Path == nullptr) return false;
  std::string linuxPath;
  // Also false when the swap file lies under no drive, as it then has no OS/2 path.
  return kernel::CurrentMachine()->KernelSwapFile(&linuxPath) &&
         LinuxToOs2Path(linuxPath.c_str(), os2Path);
}
