// Modules that a library keeps beside its own file (the Wayland driver beside libpmhost, the IMAP
// watcher beside the class library), loaded only when they are wanted. The folder is the one the
// library's file lies in, never the loader's search, so that a module always matches the library
// it was built with. A library file that is a link is followed to where it lies first, since the
// setup command links only the class library into the user's folder.
#pragma once

#include <string>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

// The address of `entry` in the module `file` beside the loaded library that holds `anchor`. The
// module stays loaded for good: what it makes runs its code until the process ends. Null when it
// cannot be loaded, with `why` naming the file and the reason; `what` names the module in those
// words ("the Wayland driver").
void* LoadEntryBeside(const void* anchor, const char* file, const char* entry, const char* what,
                      std::string* why);

}  // namespace pmhost::kernel

PMHOST_API_END
