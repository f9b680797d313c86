/*
 * Turns a keysym into the fields of a key message by two separate lookups, one for the virtual key
 * and one for the character, then adds the modifiers. A key may have both, as space does, or only
 * one of them.
 */
#include "display/keysym_keys.h"

#include <X11/keysym.h>

#include "kernel/utf8.h"
#include "keyboard_codes.h"

namespace pmhost {
namespace {

// Returns 0 when the keysym has no virtual key. Shift changes the result only for Tab; for the
// other keys it is reported through the flags alone.
USHORT VirtualKeyOf(std::uint32_t keysym, bool shift) {
  switch (keysym) {
    case XK_Tab:
      return shift ? VK_BACKTAB : VK_TAB;
    case XK_ISO_Left_Tab:
      return VK_BACKTAB;
    case XK_Return:
      return VK_NEWLINE;
    case XK_KP_Enter:
      return VK_ENTER;
    case XK_Escape:
      return VK_ESC;
    case XK_BackSpace:
      return VK_BACKSPACE;
    case XK_Delete:
    case XK_KP_Delete:
      return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert:
      return VK_INSERT;
    case XK_space:
      return VK_SPACE;
    case XK_Left:
    case XK_KP_Left:
      return VK_LEFT;
    case XK_Right:
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up:
      return VK_UP;
    case XK_Down:
    case XK_KP_Down:
      return VK_DOWN;
    case XK_Home:
    case XK_KP_Home:
      return VK_HOME;
    case XK_End:
    case XK_KP_End:
      return VK_END;
    case XK_Page_Up:
    case XK_KP_Page_Up:
      return VK_PAGEUP;
    case XK_Page_Down:
    case XK_KP_Page_Down:
      return VK_PAGEDOWN;
    case XK_F1:
      return VK_F1;
    default:
      return 0;
  }
}

// The character a keysym types: Latin-1 keysyms are their own code points, and keysyms from
// 0x01000000 carry any other code point (that is how tools type characters the keyboard lacks).
std::uint32_t CodePointOf(std::uint32_t keysym) {
  // Return, Tab and BackSpace have keysyms from 0xFF00 up, so they pass every test here and yield
  // no character.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    return static_cast<std::uint32_t>(keysym);
  }
  // 0x010003A9 gives 0x03A9, for example.
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
    return static_cast<std::uint32_t>(keysym - 0x01000000);
  }
  // The euro's own keysym lies outside both ranges above.
  if (keysym == XK_EuroSign) return 0x20AC;
  return 0;
}

}  // namespace

bool PlatformKeyOf(std::uint32_t keysym, KeyModifiers modifiers, PlatformKey* key) {
  *key = PlatformKey{};
  key->vk = VirtualKeyOf(keysym, modifiers.shift);
  key->utf8 = utf8::PackCodePoint(CodePointOf(keysym));
  // By now *key has been reset, so a caller's earlier contents are gone even when the result is
  // false.
  if (key->vk == 0 && key->utf8 == 0) return false;
  if (key->utf8 != 0) key->kcFlags |= KC_CHAR;
  if (key->vk != 0) key->kcFlags |= KC_VIRTUALKEY;
  if (modifiers.shift) key->kcFlags |= KC_SHIFT;
  if (modifiers.ctrl) key->kcFlags |= KC_CTRL;
  if (modifiers.alt) key->kcFlags |= KC_ALT;
  return true;
}

}  // namespace pmhost
