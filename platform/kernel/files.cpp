// Files on OS/2 paths: open, read, write, close, rename, delete and status, always in byte mode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kernel/file_handles.h"
#include "kernel/paths.h"
#include "kernel/whole_file.h"
#include "kernel/write_target.h"

using namespace pmhost::kernel;

namespace {

// Anything not listed ends as ERROR_ACCESS_DENIED. ENOENT is taken to mean the file itself;
// PathError also looks at the directory.
APIRET ErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// A missing file in an existing directory is "file not found"; a missing directory on the way
// is "path not found".
APIRET NotFoundError(const std::string& linuxPath) {
  const std::size_t slash = linuxPath.find_last_of('/');
  // For "/a/b.txt" the slash is at 2 and the parent is "/a"; for "/b.txt" it is at 0, where substr
  // would give an empty string, so the root is named outright.
  const std::string parent = slash == 0 ? "/" : linuxPath.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                               : ERROR_PATH_NOT_FOUND;
}

APIRET PathError(int error, const std::string& linuxPath) {
  return error == ENOENT ? NotFoundError(linuxPath) : ErrorOf(error);
}

}  // namespace

APIRET DosOpen(PCSZ pszFileName, HFILE* phf, ULONG* pulAction, ULONG cbFile, ULONG,
               ULONG fsOpenFlags, ULONG fsOpenMode, void*) {
  if (pszFileName == nullptr || phf == nullptr) return ERROR_INVALID_PARAMETER;
  // The low four bits say what to do with an existing file, the next four with a missing one: 0x12
  // splits into 2 and 0x10. Both parts zero is refused below, since such an open could never
  // succeed.
  const ULONG ifExists = fsOpenFlags & 0x0F;
  const ULONG ifNew = fsOpenFlags & 0xF0;
  const ULONG access = fsOpenMode & 0x07;
  if (ifExists > OPEN_ACTION_REPLACE_IF_EXISTS ||
      (ifNew != 0 && ifNew != OPEN_ACTION_CREATE_IF_NEW) || access > OPEN_ACCESS_READWRITE ||
      (ifExists == 0 && ifNew == 0)) {
    return ERROR_INVALID_PARAMETER;
  }
  std::string path;
  APIRET rc = ResolveOs2Path(pszFileName, &path);
  if (rc != NO_ERROR) return rc;

  int flags = O_CLOEXEC | (access == OPEN_ACCESS_READONLY    ? O_RDONLY
                           : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY
                                                             : O_RDWR);
  if (access != OPEN_ACCESS_READONLY) {
    // A write never goes through a link that someone else could have put in its place.
    std::string target;
    if (!ResolveWriteTarget(path, &target)) return ERROR_ACCESS_DENIED;
    path = std::move(target);
    flags |= O_NOFOLLOW;
  }
  ULONG action = FILE_EXISTED;
  int fd = -1;
  // Open an existing file first, then create a new one exclusively, so that a file that
  // appears in between is never replaced by accident.
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    // Another round is needed only when the exclusive create finds a file that the open just
    // before did not; the next round opens it. Four rounds are the limit for a file that keeps
    // coming and going, after which fd is still -1.
    if (ifExists != OPEN_ACTION_FAIL_IF_EXISTS) {
      const bool replace = ifExists == OPEN_ACTION_REPLACE_IF_EXISTS;
      fd = open(path.c_str(), flags | (replace ? O_TRUNC : 0));
      if (fd >= 0) {
        struct stat st;
        // Linux lets a directory be opened for reading, so it has to be turned away here; for
        // writing, open itself fails with EISDIR.
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
          close(fd);
          return ERROR_ACCESS_DENIED;
        }
        action = replace ? FILE_TRUNCATED : FILE_EXISTED;
        break;
      }
      if (errno != ENOENT) return PathError(errno, path);
    }
    if (ifNew != OPEN_ACTION_CREATE_IF_NEW) return NotFoundError(path);
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      action = FILE_CREATED;
      break;
    }
    if (errno != EEXIST) return PathError(errno, path);
    if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
  }
  if (fd < 0) return ERROR_OPEN_FAILED;
  if (action != FILE_EXISTED && cbFile > 0 && access != OPEN_ACCESS_READONLY &&
      ftruncate(fd, cbFile) != 0) {
    const int error = errno;
    close(fd);
    return ErrorOf(error);
  }
  // A created or truncated file counts as written from the start, so DosClose syncs it even when
  // no DosWrite follows.
  const HFILE handle = AddFile({fd, action != FILE_EXISTED});
  if (!handle) {
    close(fd);
    return ERROR_TOO_MANY_OPEN_FILES;
  }
  *phf = handle;
  if (pulAction != nullptr) *pulAction = action;
  return NO_ERROR;
}

// Reads until the buffer is full or the file ends, since one read may return less than asked. With
// 100 bytes left and cbRead 4096, the reads give 100 and then 0, and the call succeeds with 100.
APIRET DosRead(HFILE hf, void* pBuffer, ULONG cbRead, ULONG* pcbActual) {
  if (pcbActual == nullptr || (pBuffer == nullptr && cbRead != 0)) return ERROR_INVALID_PARAMETER;
  OpenFile file;
  if (!LookUpFile(hf, &file)) return ERROR_INVALID_HANDLE;
  ULONG done = 0;
  while (done < cbRead) {
    const ssize_t n = read(file.fd, static_cast<char*>(pBuffer) + done, cbRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *pcbActual = done;
      return ERROR_READ_FAULT;
    }
    if (n == 0) break;
    done += static_cast<ULONG>(n);
  }
  *pcbActual = done;
  return NO_ERROR;
}

APIRET DosWrite(HFILE hf, const void* pBuffer, ULONG cbWrite, ULONG* pcbActual) {
  if (pcbActual == nullptr || (pBuffer == nullptr && cbWrite != 0)) {
    return ERROR_INVALID_PARAMETER;
  }
  OpenFile file;
  if (!LookUpFile(hf, &file)) return ERROR_INVALID_HANDLE;
  ULONG done = 0;
  while (done < cbWrite) {
    const ssize_t n = write(file.fd, static_cast<const char*>(pBuffer) + done, cbWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // Sets the flag in the table, not in the local copy, as soon as some bytes are out, so
    // DosClose syncs them even if a later part of this write fails.
    if (n > 0 && done == 0) MarkWritten(hf);
    if (n < 0) {
      *pcbActual = done;
      return errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    }
    done += static_cast<ULONG>(n);
  }
  *pcbActual = done;
  return NO_ERROR;
}

APIRET DosClose(HFILE hf) {
  OpenFile file;
  // The handle leaves the table before the descriptor is closed: a second close gets
  // ERROR_INVALID_HANDLE, and no later lookup can hand out a number the system may already have
  // given to another file.
  if (!RemoveFile(hf, &file)) return ERROR_INVALID_HANDLE;
  // Written data reaches the disk before the close reports success, so that a caller who then
  // renames the file over an older one never ends up with an empty or partial file.
  const bool flushed = !file.written || fdatasync(file.fd) == 0 || errno == EINVAL;
  // Saved because close may overwrite errno; it is read only when the flush failed. EINVAL passes
  // as flushed because it means the descriptor, a pipe for instance, cannot be synced at all.
  const int flushError = errno;
  // Linux releases the descriptor even when close reports EINTR, so a retry could close a file
  // another thread has just opened.
  const bool closed = close(file.fd) == 0 || errno == EINTR;
  if (!flushed)
    return flushError == ENOSPC || flushError == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
  return closed ? NO_ERROR : ERROR_WRITE_FAULT;
}

APIRET DosMove(PCSZ pszOld, PCSZ pszNew) {
  if (pszOld == nullptr || pszNew == nullptr) return ERROR_INVALID_PARAMETER;
  std::string from, to;
  APIRET rc = ResolveOs2Path(pszOld, &from);
  if (rc == NO_ERROR) rc = ResolveOs2Path(pszNew, &to);
  if (rc != NO_ERROR) return rc;
  if (rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    struct stat st;
    // ENOENT from rename can concern either path. If the source is there, the error is worked out
    // from the destination; lstat also counts a dangling link as present, as rename moves the link
    // itself.
    return PathError(error, lstat(from.c_str(), &st) != 0 ? from : to);
  }
  return NO_ERROR;
}

APIRET DosDelete(PCSZ pszFile) {
  if (pszFile == nullptr) return ERROR_INVALID_PARAMETER;
  std::string path;
  const APIRET rc = ResolveOs2Path(pszFile, &path);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  // lstat looks at the link itself, so a path that is a link to a directory is deleted like a file
  // and only a real directory is refused. A missing path falls through to unlink, whose errno
  // gives the error.
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  return unlink(path.c_str()) == 0 ? NO_ERROR : PathError(errno, path);
}

namespace {

APIRET QueryFullName(PCSZ os2Path, char* name, ULONG size) {
  std::string path;
  const APIRET rc = ResolveOs2Path(os2Path, &path);
  if (rc != NO_ERROR) return rc;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return PathError(errno, path);
  std::string fullName;
  const bool onADrive = pmhost::LinuxToOs2Path(real, &fullName);
  std::free(real);
  if (!onADrive) return ERROR_PATH_NOT_FOUND;
  // The terminating null needs room too: a name of 10 characters fits a buffer of 11, not 10.
  if (fullName.size() >= size) return ERROR_BUFFER_OVERFLOW;
  std::memcpy(name, fullName.c_str(), fullName.size() + 1);
  return NO_ERROR;
}

}  // namespace

APIRET DosQueryPathInfo(PCSZ pszPath, ULONG level, void* pInfo, ULONG cbInfo) {
  if (pszPath == nullptr || pInfo == nullptr) return ERROR_INVALID_PARAMETER;
  if (level == FIL_QUERYFULLNAME) return QueryFullName(pszPath, static_cast<char*>(pInfo), cbInfo);
  if (level != FIL_STANDARDL) return ERROR_INVALID_LEVEL;
  if (cbInfo < sizeof(FILESTATUS3L)) return ERROR_BUFFER_OVERFLOW;
  std::string path;
  FoundStatus found;
  const APIRET rc = ResolveOs2Path(pszPath, &path, &found);
  if (rc != NO_ERROR) return rc;
  struct stat st = found.status;
  if (!found.found && stat(path.c_str(), &st) != 0) return PathError(errno, path);
  FILESTATUS3L status;
  status.cbFile = S_ISDIR(st.st_mode) ? 0 : static_cast<ULLONG>(st.st_size);
  status.lastWriteTime = st.st_mtim.tv_sec;
  status.attrFile = S_ISDIR(st.st_mode) ? FILE_DIRECTORY : 0;
  std::memcpy(pInfo, &status, sizeof status);
  return NO_ERROR;
}

APIRET pmhost::QueryReplaceTarget(PCSZ os2Path, std::string* os2Target) {
  if (os2Path == nullptr || os2Target == nullptr) return ERROR_INVALID_PARAMETER;
  std::string path;
  const APIRET rc = ResolveOs2Path(os2Path, &path);
  if (rc != NO_ERROR) return rc;
  std::string target;
  if (!ResolveWriteTarget(path, &target)) return ERROR_ACCESS_DENIED;
  // The full name: the folder with its own links resolved, and the file's name in it.
  const std::size_t slash = target.find_last_of('/');
  const std::string name = target.substr(slash + 1);
  // Only the folder goes through realpath, so the file itself need not exist. For "/notes.txt" the
  // folder is "/", and it is dropped again below so that the joined name does not start with two
  // slashes.
  char* folder = realpath(slash == 0 ? "/" : target.substr(0, slash).c_str(), nullptr);
  bool onADrive = false;
  if (folder != nullptr) {
    const std::string folderPath = folder;
    std::free(folder);
    const std::string full = (folderPath == "/" ? "" : folderPath) + "/" + name;
    onADrive = LinuxToOs2Path(full.c_str(), os2Target);
  }
  // A folder that cannot be resolved or lies on no drive is no error: the caller gets its own path
  // back.
  if (!onADrive) *os2Target = os2Path;
  return NO_ERROR;
}

APIRET pmhost::ReadSmallFile(PCSZ os2Path, ULONG limit, std::string* bytes) {
  if (os2Path == nullptr || bytes == nullptr) return ERROR_INVALID_PARAMETER;
  bytes->clear();
  std::string path;
  const APIRET rc = ResolveOs2Path(os2Path, &path);
  if (rc != NO_ERROR) return rc;
  switch (ReadWholeFile(path, bytes, limit)) {
    case WholeFileRead::kRead:
      return NO_ERROR;
    case WholeFileRead::kCannotOpen:
      // PathError relies on errno as ReadWholeFile left it, so no other call may come in between.
      return PathError(errno, path);
    case WholeFileRead::kCannotRead:
      return ERROR_READ_FAULT;
    case WholeFileRead::kRefused:
      break;
  }
  return ERROR_ACCESS_DENIED;
}
