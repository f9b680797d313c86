// The class library's own module: its file as the class manager knows it and its handle, from
// which the settings pages and the help take their resources. Used on the shell's window thread.
#pragma once

#include <string>

#include "os2def.h"

// Null until first needed, then kept for the life of the loaded library.
extern HMODULE LibraryModule;

// The registered path of the library of WPLumaris (an OS/2 path); empty when the class manager
// knows none.
std::string LumarisClassFile();

// LibraryModule, looked up on first use; null while the library is not loaded under its
// registered path.
HMODULE EnsureLibraryModule();
