/*
 * Follows a chain of symbolic links one step at a time, so that the folder holding each link is
 * checked before the link is used. It yields only a path and opens nothing.
 */
#include "kernel/write_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace pmhost::kernel {

namespace {

constexpr int kMaxLinks = 40;  // as many as the kernel follows in one path

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool MayFollowLink(const std::string& linkPath) {
  struct stat folder;
  if (::stat(FolderOf(linkPath).c_str(), &folder) != 0) return false;
  const uid_t user = ::geteuid();
  // A folder of mode 1777, such as the usual /tmp, fails this test despite its sticky bit.
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
         (folder.st_uid == user || folder.st_uid == 0);
}

bool ResolveWriteTarget(const std::string& path, std::string* target) {
  std::string at = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    // A name that does not exist yet also ends the walk, so a write can create it.
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = std::move(at);
      return true;
    }
    if (!MayFollowLink(at)) {
      errno = EACCES;
      return false;
    }
    // The spare byte reveals a link that grew since lstat: a result filling the buffer may be cut
    // short.
    std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<std::size_t>(n) >= text.size()) {
      // Changed while it was read: not a link to follow blindly.
      errno = EACCES;
      return false;
    }
    std::string next(text.data(), static_cast<std::size_t>(n));
    if (next.empty()) {
      errno = EACCES;
      return false;
    }
    at = next.front() == '/' ? next : FolderOf(at) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

}  // namespace pmhost::kernel
