// The kernel's own view of its loaded modules, for the calls that look inside a module.
#pragma once

#include "os2def.h"

namespace pmhost::kernel {

// The loader's handle of a loaded module, or null for a handle that names none.
void* LoadedLibrary(HMODULE hmod);

}  // namespace pmhost::kernel
