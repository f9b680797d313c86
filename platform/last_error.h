// The calling thread's last error (PMERR_*), set by a window or graphics call that fails and
// read (and cleared) by WinGetLastError.
#pragma once

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

void SetLastError(ERRORID error);
// The last error, and 0 from then on.
ERRORID TakeLastError();

// Sets the last error and traces the failure in `area`: "call: what".
void FailCall(const char* area, ERRORID error, const char* call, const char* what,
              std::uint32_t handle);

}  // namespace pmhost

PMHOST_API_END
