// X protocol errors never end the process. Most come from other clients' windows going away
// while we answer them (a clipboard manager or a paste tool that asks for our selection and
// closes its window before the answer arrives): those are traced under PMSHELL_TRACE=x11 and
// ignored. An error in a request about one of our own resources is a fault of ours, traced
// the same way so that it can be found. Only the loss of the connection ends the shell, in
// order (see X11Output::lost).
#pragma once

#include <X11/Xlib.h>

namespace pmhost {

// Installs the handler for the whole process (Xlib has one); `display` is asked once for the
// shared-memory extension's request code.
void InstallX11ErrorHandler(::Display* display);

// Whether the last shared-memory attach was refused (a remote server cannot share memory); the
// caller clears it, attaches and syncs, all holding the connection's lock.
void ClearShmAttachRefused();
bool ShmAttachRefused();

}  // namespace pmhost
