/*
 * Xlib resolves the keysym from the key code and shift state, and PlatformKeyOf then decides the
 * result from that keysym and three modifier flags.
 */
#include "display/x11_keyboard.h"

#include <X11/Xutil.h>

namespace pmhost {

bool TranslateKeyPress(XKeyEvent* event, PlatformKey* key) {
  char ignored[8];
  KeySym keysym = NoSymbol;
  XLookupString(event, ignored, sizeof ignored, &keysym, nullptr);
  KeyModifiers modifiers{(event->state & ShiftMask) != 0, (event->state & ControlMask) != 0,
                         (event->state & Mod1Mask) != 0};
  return PlatformKeyOf(static_cast<std::uint32_t>(keysym), modifiers, key);
}

}  // namespace pmhost
