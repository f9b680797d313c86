/*
 * Turns XRandR's monitor rectangles into scaled, bottom-up areas, giving an empty list when the
 * extension, its version or the query falls short.
 */
#include "display/x11_monitors.h"

#include <X11/extensions/Xrandr.h>

namespace pmhost {

std::vector<RECTL> QueryX11Monitors(::Display* display, int scale) {
  std::vector<RECTL> monitors;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5)) {
    return monitors;
  }
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (info == nullptr) return monitors;
  // The flip needs the whole screen's height: with 2160 rows and scale 2, a 1080-row monitor at y
  // 0 spans 540 to 1080.
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = info[i];
    // X counts rows from the top; the desktop counts pels from the bottom.
    RECTL area{m.x / scale, (screenHeight - (m.y + m.height)) / scale, (m.x + m.width) / scale,
               (screenHeight - m.y) / scale};
    // Integer division can leave an area empty, as with one 1 pixel wide at x 0 and scale 2.
    if (area.xRight <= area.xLeft || area.yTop <= area.yBottom) continue;
    if (m.primary) {
      monitors.insert(monitors.begin(), area);
    } else {
      monitors.push_back(area);
    }
  }
  XRRFreeMonitors(info);
  return monitors;
}

}  // namespace pmhost
