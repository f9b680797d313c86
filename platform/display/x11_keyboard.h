// X key presses as the platform's keys (keysym_keys.h).
#pragma once

#include <X11/Xlib.h>

#include "display/keysym_keys.h"

namespace pmhost {

// False for a key that gives neither a character nor a virtual key (Shift alone, say).
// Uses the connection (the keyboard map): caller holds it.
bool TranslateKeyPress(XKeyEvent* event, PlatformKey* key);

}  // namespace pmhost
