// X key presses as the platform's keys: the character as UTF-8 (packed as in MPFROMCHAR), the
// virtual key and the KC_* flags of WM_CHAR.
#pragma once

#include <X11/Xlib.h>

#include "os2def.h"

namespace pmhost {

struct PlatformKey {
  USHORT kcFlags = 0;
  ULONG utf8 = 0;
  USHORT vk = 0;
};

// False for a key that gives neither a character nor a virtual key (Shift alone, say).
// Uses the connection (the keyboard map): caller holds it.
bool TranslateKeyPress(XKeyEvent* event, PlatformKey* key);

}  // namespace pmhost
