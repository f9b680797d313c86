// The platform's home folder, worked out from the environment once at start.
#pragma once

#include <string>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

// The home from $PMSHELL_HOME, $XDG_CONFIG_HOME and $HOME (null or empty: not set) and the home
// folder of the user's password entry (null: none): PMSHELL_HOME, else XDG_CONFIG_HOME/pmshell,
// else HOME/.config/pmshell, with the password entry's folder standing in for a HOME not set.
// Empty when neither HOME nor a password entry gives a folder: the files would otherwise land
// in "/.config/pmshell", a folder of the whole machine.
std::string PlatformHomeOf(const char* pmshellHome, const char* xdgConfigHome, const char* home,
                           const char* passwordHome);

}  // namespace pmhost::kernel

PMHOST_API_END
