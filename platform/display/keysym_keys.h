// Keysyms as the platform's keys: the character as UTF-8 (packed as in MPFROMCHAR), the virtual
// key and the KC_* flags of WM_CHAR. X and xkbcommon share the keysym values, so both drivers
// turn a key into the same WM_CHAR. Exported for the Wayland driver's module.
#pragma once

#include <cstdint>

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

struct PlatformKey {
  USHORT kcFlags = 0;
  ULONG utf8 = 0;
  USHORT vk = 0;
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// False for a keysym that gives neither a character nor a virtual key (Shift alone, say).
bool PlatformKeyOf(std::uint32_t keysym, KeyModifiers modifiers, PlatformKey* key);

}  // namespace pmhost

PMHOST_API_END
