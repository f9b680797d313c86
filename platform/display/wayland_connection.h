// The Wayland display's connection: the compositor's globals that the driver uses, and the
// outputs with their places, turned into desktop pels (lower-left origin, y up, the compositor's
// logical coordinates). The creating thread opens it; from then on only the display thread (or
// a thread holding the driver's connection lock) uses it.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os2def.h"

struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwp_relative_pointer_manager_v1;

namespace pmhost {

class WaylandConnection;

struct WaylandOutput {
  WaylandConnection* connection = nullptr;  // told of every completed change
  std::uint32_t name = 0;                   // the registry's name for it
  wl_output* output = nullptr;
  zxdg_output_v1* xdg = nullptr;
  // Logical place in the compositor's space, top-left origin.
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool logicalKnown = false;  // from xdg-output; else worked out from the mode and the scale
  std::int32_t modeWidth = 0, modeHeight = 0;
  std::int32_t scale = 1;
};

class WaylandConnection {
 public:
  // Null when no compositor answers, or it lacks what a panel needs (the layer shell, shared
  // memory); *error says which.
  static std::unique_ptr<WaylandConnection> Open(std::string* error);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  wl_display* display() const { return display_; }
  wl_registry* registry() const { return registry_; }
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  std::uint32_t layerShellVersion = 0;
  xdg_wm_base* wmBase = nullptr;
  zxdg_decoration_manager_v1* decorations = nullptr;  // null: the compositor decorates as it likes
  wl_data_device_manager* dataDevices = nullptr;
  // Null when not offered: a drag then follows the pointer's place on the window.
  zwp_relative_pointer_manager_v1* relativePointers = nullptr;
  // The first seat, bound by the driver with its own listener.
  std::uint32_t seatName = 0, seatVersion = 0;

  // The outputs' areas in desktop pels, in the order the compositor announced them.
  std::vector<RECTL> Monitors() const;
  // The output that holds the middle of `area` (desktop pels), else the first; null without any.
  const WaylandOutput* OutputFor(const RECTL& area) const;
  // The output the registry calls `name`; null once it has gone.
  const WaylandOutput* OutputNamed(std::uint32_t name) const;
  RECTL DesktopArea(const WaylandOutput& output) const;
  // Set when an output came, went or changed; the driver clears it.
  bool outputsChanged = false;
  // Set by the driver while a pointer button is held: a panel window dragged onto another output
  // stays a surface of its first one until the button is let go, because the compositor ends a
  // drag whose surface goes.
  bool pointerHeld = false;

 private:
  WaylandConnection() = default;
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  void AddOutput(std::uint32_t name, std::uint32_t version);
  void WatchLogicalPlace(WaylandOutput* output);
  // Top-left corner and bottom edge of the space all outputs span, in logical coordinates.
  void Bounds(std::int32_t* left, std::int32_t* top, std::int32_t* bottom) const;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  zxdg_output_manager_v1* outputManager_ = nullptr;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
};

}  // namespace pmhost
