// The F1 key reaches the Help Manager through this hook, so that the window manager does not
// depend on the layer above it: the Help Manager registers a handler, and the default window
// procedure hands it every F1 press that no window procedure used.
#pragma once

#include "os2def.h"

namespace pmhost {

// Returns true when it showed help for `hwnd` (the window that received the key).
using HelpKeyHandler = bool (*)(HWND hwnd);

void SetHelpKeyHandler(HelpKeyHandler handler);

}  // namespace pmhost
