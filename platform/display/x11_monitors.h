// The monitors of an X screen, from XRandR, in the platform's desktop pels.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "os2def.h"

namespace pmhost {

// Each active monitor's area in desktop pels (lower-left origin, divided by the scale), the
// primary first. Empty when the server has no XRandR 1.5 monitors.
std::vector<RECTL> QueryX11Monitors(::Display* display, int scale);

}  // namespace pmhost
