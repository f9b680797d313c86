/*
 * Turns kernel key numbers into platform keys through an XKB keymap and the modifier state built
 * from it. Until SetKeymap has succeeded once, modifier updates are dropped, no key translates and
 * none repeats. After that SetModifiers changes the state that Translate reads, while Repeats asks
 * the keymap alone.
 */
#include "display/wayland_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>

namespace pmhost {
namespace {

// Wayland numbers keys as the kernel does; XKB key codes are those plus 8.
constexpr std::uint32_t kEvdevToXkb = 8;

}  // namespace

WaylandKeyboard::WaylandKeyboard() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

WaylandKeyboard::~WaylandKeyboard() {
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

void WaylandKeyboard::SetKeymap(int fd, std::uint32_t size) {
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  if (text == MAP_FAILED || context_ == nullptr) return;
  // The map's text ends with a NUL within `size`.
  xkb_keymap* keymap =
      xkb_keymap_new_from_string(context_, static_cast<const char*>(text),
                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (keymap == nullptr) return;
  xkb_state* state = xkb_state_new(keymap);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return;
  }
  // The old pair goes only once the new keymap and its state both exist, so a text that fails to
  // compile leaves the keyboard working as before.
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
}

void WaylandKeyboard::SetModifiers(std::uint32_t depressed, std::uint32_t latched,
                                   std::uint32_t locked, std::uint32_t group) {
  if (state_ != nullptr) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

bool WaylandKeyboard::Translate(std::uint32_t evdevKey, PlatformKey* key) const {
  if (state_ == nullptr) return false;
  // Evdev key 30, for example, is looked up as XKB code 38.
  xkb_keysym_t keysym = xkb_state_key_get_one_sym(state_, evdevKey + kEvdevToXkb);
  auto active = [this](const char* name) {
    // A modifier that the keymap lacks gives -1, which counts as not held.
    return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  KeyModifiers modifiers{active(XKB_MOD_NAME_SHIFT), active(XKB_MOD_NAME_CTRL),
                         active(XKB_MOD_NAME_ALT)};
  return PlatformKeyOf(keysym, modifiers, key);
}

bool WaylandKeyboard::Repeats(std::uint32_t evdevKey) const {
  return keymap_ != nullptr && xkb_keymap_key_repeats(keymap_, evdevKey + kEvdevToXkb) != 0;
}

}  // namespace pmhost
