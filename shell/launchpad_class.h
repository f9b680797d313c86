// Which class the shell's LaunchPad is made of: the registered replacement of WPLaunchPad,
// loaded from its library, or the built-in class.
#pragma once

#include <string>

#include "som/som.h"

namespace shell {

// Builds the built-in classes, then the replacement when one is registered. When none is
// registered, or the registered one cannot be had, *problem says why in one line, with the
// command that sets the panel up where that mends it, and the built-in class is answered.
SOMClass* LoadLaunchPadClass(std::string* problem);

}  // namespace shell
