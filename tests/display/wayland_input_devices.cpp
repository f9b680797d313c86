// Gives the seat of the compositor in WAYLAND_DISPLAY a pointer and a keyboard for as long as
// this program runs (until SIGTERM or the compositor's end), and says "ready" once the compositor
// has them. A headless compositor has no input devices of its own, and a client gets pointer and
// keyboard events only from a seat that has them; swaymsg then moves and presses the pointer, and
// wtype types (its keyboard comes and goes, this one stays).
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  auto* g = static_cast<Globals*>(data);
  std::string_view which(interface);
  if (which == wl_seat_interface.name && g->seat == nullptr) {
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
    g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
    g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

// A keyboard needs a keymap before the compositor uses it: the default one of xkbcommon.
bool SendKeymap(zwp_virtual_keyboard_v1* keyboard) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_rule_names names{};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  char* text =
      keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
  bool sent = false;
  if (text != nullptr) {
    std::size_t size = std::strlen(text) + 1;
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
      zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                     static_cast<std::uint32_t>(size));
      sent = true;
    }
    if (fd >= 0) close(fd);
    std::free(text);
  }
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return sent;
}

// Everything released before the end, so that a leak checker finds nothing left.
int Disconnect(wl_display* display, wl_registry* registry, const Globals& g, int status) {
  if (g.pointers != nullptr) zwlr_virtual_pointer_manager_v1_destroy(g.pointers);
  if (g.keyboards != nullptr) zwp_virtual_keyboard_manager_v1_destroy(g.keyboards);
  if (g.seat != nullptr) wl_seat_destroy(g.seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wayland_input_devices: no compositor\n");
    return 1;
  }
  Globals g;
  static const wl_registry_listener listener{Global, GlobalRemove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &g);
  wl_display_roundtrip(display);
  if (g.seat == nullptr || g.pointers == nullptr || g.keyboards == nullptr) {
    std::fprintf(stderr, "wayland_input_devices: the compositor offers no virtual devices\n");
    return Disconnect(display, registry, g, 1);
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
  if (argc == 6 && std::string_view(argv[1]) == "move") {
    auto number = [](const char* text) {
      return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
    };
    zwlr_virtual_pointer_v1_motion_absolute(pointer, 0, number(argv[2]), number(argv[3]),
                                            number(argv[4]), number(argv[5]));
    zwlr_virtual_pointer_v1_frame(pointer);
    int ok = wl_display_roundtrip(display) >= 0;
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    return Disconnect(display, registry, g, ok ? 0 : 1);
  }
  zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
  if (!SendKeymap(keyboard) || wl_display_roundtrip(display) < 0) {
    std::fprintf(stderr, "wayland_input_devices: the devices were refused\n");
    return Disconnect(display, registry, g, 1);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  // Until the test ends it (SIGTERM) or the compositor ends.
  while (wl_display_dispatch(display) >= 0) {
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwp_virtual_keyboard_v1_destroy(keyboard);
  return Disconnect(display, registry, g, 0);
}
