// Wayland key presses as the platform's keys (keysym_keys.h), through xkbcommon with the
// keymap, modifiers and repeat rate that the compositor gives.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>

#include "display/keysym_keys.h"

namespace pmhost {

class WaylandKeyboard {
 public:
  WaylandKeyboard();
  ~WaylandKeyboard();
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

  // The compositor's keymap, an XKB text map in the file `fd` (which this closes).
  void SetKeymap(int fd, std::uint32_t size);
  void SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                    std::uint32_t group);
  // False for a key that gives neither a character nor a virtual key, or before a keymap.
  bool Translate(std::uint32_t evdevKey, PlatformKey* key) const;
  // Whether holding the key repeats it.
  bool Repeats(std::uint32_t evdevKey) const;

  // Repeats per second (0: none) and the delay before the first, in milliseconds.
  std::int32_t repeatRate = 25;
  std::int32_t repeatDelay = 600;

 private:
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

}  // namespace pmhost
