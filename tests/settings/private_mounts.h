// Mounts that a test makes to show how a save fails on a full or read-only file system. They
// are made in a mount namespace of the test process's own, so nobody else sees them and they
// vanish with the process, and they work for the superuser too, whom file permissions do not
// bind. Without root the test process enters a user namespace first, where the kernel allows it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace private_mounts {

inline bool WriteText(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// Empty once the process has a mount namespace of its own; else why it cannot have one.
inline std::string EnterOwnMountNamespace() {
  static const std::string outcome = []() -> std::string {
    if (geteuid() != 0) {
      const uid_t uid = geteuid();
      const gid_t gid = getegid();
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return std::string("no user namespace: ") + std::strerror(errno);
      }
      if (!WriteText("/proc/self/setgroups", "deny") ||
          !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return "cannot map the user into its namespace";
      }
    } else if (unshare(CLONE_NEWNS) != 0) {
      return std::string("no mount namespace: ") + std::strerror(errno);
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("cannot make the mounts private: ") + std::strerror(errno);
    }
    return "";
  }();
  return outcome;
}

// Mounts made through it, taken off again in reverse order when it ends.
class Mounts {
 public:
  Mounts() = default;
  Mounts(const Mounts&) = delete;
  Mounts& operator=(const Mounts&) = delete;
  ~Mounts() {
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
  }

  // A file system of `bytes` in memory on `dir`.
  std::string SmallFileSystem(const std::string& dir, std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    return Mount("tmpfs", dir, "tmpfs", 0, options.c_str());
  }
  // `path` (a folder or a file) seen at the same place, read-only or writable, with the mounts
  // made inside it before as they were (a bind takes over the read-only flag of the mount it
  // copies, so a writable mount inside a read-only folder is made first).
  std::string Bind(const std::string& path, bool readOnly) {
    std::string error = Mount(path, path, nullptr, MS_BIND | MS_REC, nullptr);
    if (error.empty() && readOnly &&
        mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      error = "cannot make " + path + " read-only: " + std::strerror(errno);
    }
    return error;
  }

 private:
  std::string Mount(const std::string& source, const std::string& target, const char* type,
                    unsigned long flags, const char* options) {
    if (mount(source.c_str(), target.c_str(), type, flags, options) != 0) {
      return "cannot mount on " + target + ": " + std::strerror(errno);
    }
    points_.push_back(target);
    return "";
  }
  std::vector<std::string> points_;
};

}  // namespace private_mounts
