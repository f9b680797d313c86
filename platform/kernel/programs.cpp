// Starting programs: without a shell and without argument strings, in the current directory,
// with the caller's environment.
#include <signal.h>
#include <spawn.h>

#include <cerrno>
#include <cstring>

#include "kernel/child_processes.h"
#include "kernel/paths.h"

extern char** environ;

using namespace pmhost::kernel;

namespace {

APIRET ErrorOfSpawn(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_FILE_NOT_FOUND;
  }
}

void CopyName(PCSZ name, char* buffer, LONG size) {
  if (buffer == nullptr || size <= 0) return;
  std::strncpy(buffer, name, static_cast<std::size_t>(size) - 1);
  buffer[size - 1] = '\0';
}

}  // namespace

APIRET DosExecPgm(char* pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArg, PCSZ pEnv,
                  RESULTCODES* pRes, PCSZ pszName) {
  if (pszName == nullptr || *pszName == '\0' || pArg != nullptr || pEnv != nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  if (execFlag != EXEC_ASYNC) return ERROR_INVALID_FUNCTION;
  // A name without a drive or directory is found through PATH; any other is an OS/2 path.
  const bool searchPath = std::strpbrk(pszName, "\\/:") == nullptr;
  std::string program = pszName;
  if (!searchPath) {
    const APIRET rc = ResolveOs2Path(pszName, &program);
    if (rc != NO_ERROR) {
      CopyName(pszName, pObjname, cbObjname);
      return rc;
    }
  }

  // The program starts with nothing blocked and with the usual reactions to signals that this
  // process may have chosen to ignore.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  const int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ)
                            : posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    CopyName(pszName, pObjname, cbObjname);
    return ErrorOfSpawn(rc);
  }
  ReapWhenDone(pid);
  if (pRes != nullptr) {
    pRes->codeTerminate = 0;
    pRes->codeResult = static_cast<ULONG>(pid);
  }
  return NO_ERROR;
}
