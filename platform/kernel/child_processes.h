// Programs started by the platform are reaped by it, so that none is left as a zombie.
#pragma once

#include <sys/types.h>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

// Waits for `pid` to end and be reaped on a thread of its own.
void ReapWhenDone(pid_t pid);

// True once the platform has reaped `pid`; waits at most `timeoutMs` for that.
bool WaitUntilReaped(pid_t pid, int timeoutMs);

}  // namespace pmhost::kernel

PMHOST_API_END
