/*
 * Keeps one error slot per thread, so failures on one thread never show on another; taking the
 * error resets the slot to 0.
 */
#include "last_error.h"

#include "trace.h"

namespace pmhost {
namespace {

thread_local ERRORID tlsLastError = 0;

}  // namespace

void SetLastError(ERRORID error) {
  tlsLastError = error;
}

ERRORID TakeLastError() {
  ERRORID error = tlsLastError;
  tlsLastError = 0;
  return error;
}

void FailCall(const char* area, ERRORID error, const char* call, const char* what,
              std::uint32_t handle) {
  SetLastError(error);
  Trace(area, "%s: %s 0x%08x (error 0x%04x)", call, what, handle, error);
}

}  // namespace pmhost
