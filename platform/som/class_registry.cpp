/*
 * Keeps a text registry of classes and their replacements in the user's home folder, and lets
 * several processes change it without losing each other's entries. Reading loads the whole file
 * and parses it into two maps, with a missing file counting as empty. An update takes a separate
 * lock file, reads the registry, lets the caller's function change the maps, then formats them and
 * renames a new file into place. Failures come back as false with a message in the error string.
 */
#include "som/class_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/doscalls.h"
#include "kernel/whole_file.h"

namespace pmhost {
namespace {

constexpr std::string_view kClassesSection = "[classes]";
constexpr std::string_view kReplacementsSection = "[replacements]";

// The result is a view into the given text and lives no longer than it. Stripping "\r" lets files
// with Windows line ends parse.
std::string_view Trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Refuses the characters that would make a written entry read back differently, such as "=" or a
// leading "[".
bool IsName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '=' || c == '[' || c == ']') return false;
  }
  return true;
}

std::string LineError(const std::string& fileName, int line, const char* why) {
  return fileName + ":" + std::to_string(line) + ": " + why;
}

std::string SystemError(const std::string& what, const std::string& path) {
  // Reads errno, so call it straight after the failure, before another system call can change it.
  return what + " " + path + ": " + std::strerror(errno);
}

// Holds the registry's lock file for as long as it lives.
class RegistryLock {
 public:
  explicit RegistryLock(const std::string& path) {
    // Never through a link: the lock file is opened for writing, and a link would lead there.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Waits until any other holder releases the lock. If locking fails, the descriptor is dropped
    // and held() answers false, which the user of the lock must check.
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RegistryLock() {
    // Closing the descriptor releases the lock. The file stays, since removing it could let two
    // processes lock different files under one name.
    if (fd_ >= 0) ::close(fd_);
  }
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Writes the text beside the registry and renames it over the registry, so that a full disk or
// a crash leaves the previous registry whole.
bool ReplaceFile(const std::string& path, const std::string& text, std::string* error) {
  // The temporary file is in the same folder because rename replaces a file in one step only
  // within a file system.
  std::string temporary = path + ".tmp." + std::to_string(::getpid());
  // One left by an earlier process of the same number goes; the new one is made afresh, so that
  // a link put in its place is never written through. The registry is the user's alone.
  ::unlink(temporary.c_str());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = SystemError("cannot write", temporary);
    return false;
  }
  // The data is forced to disk before the rename, so that after a crash the registry's name does
  // not lead to a partly written file.
  bool written = kernel::WriteAll(fd, text) && ::fsync(fd) == 0;
  if (!written) *error = SystemError("cannot write", temporary);
  // A failing close also means the text may not be stored, but it must not replace the message of
  // an earlier failure.
  if (::close(fd) != 0 && written) {
    *error = SystemError("cannot write", temporary);
    written = false;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    *error = SystemError("cannot replace", path);
    written = false;
  }
  if (!written) ::unlink(temporary.c_str());
  return written;
}

}  // namespace

bool ParseClassRegistry(std::string_view text, const std::string& fileName, ClassRegistry* registry,
                        std::string* error) {
  // Entries gather here and reach the caller only when the whole text is valid; on an error
  // *registry keeps what it had.
  ClassRegistry parsed;
  std::map<std::string, std::string>* section = nullptr;
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline is still parsed, and then the text is empty and the loop ends.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line == kClassesSection) {
        section = &parsed.classes;
      } else if (line == kReplacementsSection) {
        section = &parsed.replacements;
      } else {
        *error = LineError(fileName, lineNumber, "unknown section");
        return false;
      }
      continue;
    }
    // The first "=" divides the line, so a path may contain more of them: "A = /x=y" gives the
    // name "A" and the value "/x=y".
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      *error = LineError(fileName, lineNumber, "expected \"name = value\"");
      return false;
    }
    std::string_view name = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    if (!section) {
      *error = LineError(fileName, lineNumber, "entry outside [classes] or [replacements]");
      return false;
    }
    // A class's value is a path and may contain spaces; a replacement's value is a class name and
    // must pass IsName as well.
    if (!IsName(name) || value.empty() || (section == &parsed.replacements && !IsName(value))) {
      *error = LineError(fileName, lineNumber, "expected \"name = value\"");
      return false;
    }
    // A name may occur once in each section; emplace leaves the first entry alone and reports the
    // second as an error.
    if (!section->emplace(name, value).second) {
      *error = LineError(fileName, lineNumber, "duplicate entry");
      return false;
    }
  }
  *registry = std::move(parsed);
  return true;
}

// Both headings are written even when their sections are empty. The maps are sorted, so equal
// registries give equal text.
std::string FormatClassRegistry(const ClassRegistry& registry) {
  std::string text;
  text.append(kClassesSection).append("\n");
  for (const auto& [name, path] : registry.classes) text += name + " = " + path + "\n";
  text.append(kReplacementsSection).append("\n");
  for (const auto& [replaced, replacing] : registry.replacements) {
    text += replaced + " = " + replacing + "\n";
  }
  return text;
}

std::string ClassRegistryPath() {
  return HomeFilePath("classes");
}

bool ReadClassRegistry(ClassRegistry* registry, std::string* error) {
  std::string path = ClassRegistryPath();
  if (path.empty()) {
    *error = kNoHomeFolder;
    return false;
  }
  std::string text;
  const kernel::WholeFileRead read = kernel::ReadWholeFile(path, &text, kernel::kTextFileLimit);
  if (read == kernel::WholeFileRead::kRefused) {
    *error = path + ": not read";
    return false;
  }
  // No registry yet (nothing was ever registered) is an empty one.
  if (read == kernel::WholeFileRead::kCannotOpen && (errno == ENOENT || errno == ENOTDIR)) {
    *registry = {};
    return true;
  }
  if (read != kernel::WholeFileRead::kRead) {
    *error = SystemError("cannot read", path);
    return false;
  }
  return ParseClassRegistry(text, path, registry, error);
}

// The lock is held from the read to the rename, or two processes could start from the same
// registry and the later would erase the earlier's change. It is on a file of its own because the
// rename puts a new file in the registry's place, which a lock on the old one would not cover.
bool UpdateClassRegistry(const std::function<bool(ClassRegistry&)>& change, std::string* error) {
  const std::string lockPath = HomeFilePath("classes.lock");
  if (lockPath.empty()) {
    *error = kNoHomeFolder;
    return false;
  }
  // The folder must exist before the lock file can be created in it.
  kernel::MakePrivateFolder(HomeDirectory());
  RegistryLock lock(lockPath);
  if (!lock.held()) {
    *error = SystemError("cannot lock", lockPath);
    return false;
  }
  ClassRegistry registry;
  if (!ReadClassRegistry(&registry, error)) return false;
  if (!change(registry)) {
    // An empty error with a false result tells the caller that its own function declined the
    // change and nothing was written.
    error->clear();
    return false;
  }
  return ReplaceFile(ClassRegistryPath(), FormatClassRegistry(registry), error);
}

}  // namespace pmhost
