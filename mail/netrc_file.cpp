// Which netrc file, and whether it is safe to use.
#include "mail/netrc_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string NetrcPath() {
  if (const char* netrc = std::getenv("NETRC"); netrc != nullptr && *netrc != '\0') return netrc;
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else {
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving `found` null, so both are
    // tested. pw_dir points into `buffer` and must be copied before that goes.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
      home = found->pw_dir;
    }
  }
  if (home.empty()) return {};
  // A home of "/" gives "/.netrc", not "//.netrc".
  return home + (home.back() == '/' ? "" : "/") + ".netrc";
}

NetrcState CheckNetrcFile(const std::string& path, std::string* error) {
  if (path.empty()) return NetrcState::Absent;
  struct stat st;
  // stat follows symbolic links, so the checks below judge the link's target; a dangling link
  // counts as Absent.
  if (stat(path.c_str(), &st) != 0) {
    // Other failures, such as a folder that may not be searched, are Refused, so that `error`
    // tells the user why.
    if (errno == ENOENT) return NetrcState::Absent;
    *error = "cannot use the netrc file " + path + ": " + std::strerror(errno);
    return NetrcState::Refused;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "the netrc file " + path + " is not a regular file";
    return NetrcState::Refused;
  }
  if (st.st_uid != geteuid()) {
    *error = "the netrc file " + path + " belongs to another user";
    return NetrcState::Refused;
  }
  if (st.st_mode & (S_IRGRP | S_IROTH)) {
    *error = "the netrc file " + path +
             " can be read by others; make it readable by its owner only (chmod 600)";
    return NetrcState::Refused;
  }
  // Ownership does not imply read permission: a file of mode 0200 passes the checks above and
  // stops here.
  if (access(path.c_str(), R_OK) != 0) {
    *error = "cannot read the netrc file " + path + ": " + std::strerror(errno);
    return NetrcState::Refused;
  }
  return NetrcState::Usable;
}
