// The class library's own module: its file as the class manager knows it and its handle, from
// which the settings pages and the help take their resources.
//
// State: `LibraryModule`, the module's handle, kept inside library_module.cpp and given out by
// EnsureLibraryModule: null until first needed, then kept for the life of the loaded library.
// Written and read on the shell's window thread only.
#pragma once

#include <string>

#include "os2def.h"

// The registered path of the library of WPLumaris (an OS/2 path); empty when the class manager
// knows none.
std::string LumarisClassFile();

// LibraryModule, looked up on first use; null while the library is not loaded under its
// registered path, and looked up again at the next call.
HMODULE EnsureLibraryModule();
