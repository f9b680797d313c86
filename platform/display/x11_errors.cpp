#include "display/x11_errors.h"

#include <atomic>

// Xlibint.h for the connection's resource base and mask, which tell our own resources apart;
// it defines min and max as macros, so it comes after the standard headers.
// clang-format off
#include <X11/Xlibint.h>
#include <X11/extensions/shmproto.h>
#undef min
#undef max
// clang-format on

#include "trace.h"

namespace pmhost {
namespace {

std::atomic<int> shmRequestCode{-1};
std::atomic<bool> shmAttachRefused{false};

bool OursIn(::Display* display, XID resource) {
  return resource != 0 && (resource & ~display->resource_mask) == display->resource_base;
}

int TraceError(::Display* display, XErrorEvent* error) {
  if (error->request_code == shmRequestCode.load(std::memory_order_relaxed) &&
      error->minor_code == X_ShmAttach) {
    shmAttachRefused.store(true, std::memory_order_relaxed);
    return 0;
  }
  if (TraceOn("x11")) {
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    Trace("x11", "%s in request %d.%d on 0x%lx (%s)", text, error->request_code, error->minor_code,
          static_cast<unsigned long>(error->resourceid),
          OursIn(display, error->resourceid) ? "ours" : "another client's, ignored");
  }
  return 0;
}

}  // namespace

void InstallX11ErrorHandler(::Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(display, "MIT-SHM", &opcode, &event, &error)) {
    shmRequestCode.store(opcode, std::memory_order_relaxed);
  }
  XSetErrorHandler(TraceError);
}

void ClearShmAttachRefused() {
  shmAttachRefused.store(false, std::memory_order_relaxed);
}

bool ShmAttachRefused() {
  return shmAttachRefused.load(std::memory_order_relaxed);
}

}  // namespace pmhost
