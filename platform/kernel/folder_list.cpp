// The names in a folder on an OS/2 path: one read of the folder, no file in it opened.
#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "kernel/doscalls.h"
#include "kernel/paths.h"

APIRET pmhost::ListFolder(PCSZ os2Folder, std::vector<std::string>* names) {
  if (os2Folder == nullptr || names == nullptr) return ERROR_INVALID_PARAMETER;
  names->clear();
  std::string path;
  const APIRET rc = kernel::ResolveOs2Path(os2Folder, &path);
  if (rc != NO_ERROR) return rc == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : rc;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names->emplace_back(entry->d_name);
    }
  }
  const bool failed = errno != 0;
  closedir(dir);
  if (failed) names->clear();
  return failed ? ERROR_ACCESS_DENIED : NO_ERROR;
}
