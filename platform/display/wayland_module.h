// The Wayland driver is a module of its own, libpmhost-wayland.so beside libpmhost, so that a
// shell on X or headless never maps the Wayland and xkbcommon libraries. libpmhost loads it the
// first time a Wayland display is asked for (wayland_loader.cpp) and keeps it for the life of the
// process, as drivers made by its code may live that long. The module exports one function.
#pragma once

#include <string>

#include "display/display_driver.h"

namespace pmhost {

inline constexpr char kWaylandModuleFile[] = "libpmhost-wayland.so";
inline constexpr char kWaylandModuleEntry[] = "pmhost_wayland_create_display";

}  // namespace pmhost

// What CreateWaylandDisplay answers, the driver owned by the caller.
extern "C" __attribute__((visibility("default"))) pmhost::DisplayDriver*
pmhost_wayland_create_display(pmhost::InputSink* sink, std::string* error);
