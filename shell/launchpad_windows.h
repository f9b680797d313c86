// The LaunchPad on the desktop: the pad, its drawer 0 just above it, and the pad's pop-up menu.
// Both are top-level windows; the drawer lives as long as the pad and closing it only hides it.
#pragma once

#include "os2def.h"
#include "wps/wps.h"

namespace shell {

struct LaunchPadWindows {
  HWND pad;
  HWND drawer;
  HWND menu;
};

inline constexpr LONG kPadWidth = 160;
inline constexpr LONG kPadHeight = 36;
// The arrow that opens and closes drawer 0: a square at the middle of the pad's top edge.
inline constexpr LONG kArrowBox = 16;
inline constexpr LONG kMenuWidth = 90;
inline constexpr LONG kMenuItemHeight = 22;

// Opens the pad with the object's class title and drawer 0 above it, shown and empty. Closing
// the pad (its menu's "Close" or the window manager's close) posts WM_QUIT to the calling
// thread's queue.
LaunchPadWindows OpenLaunchPad(HAB hab, PCSZ title);

// Whether a point of the pad (window pels) hits the drawer arrow.
bool HitsDrawerArrow(LONG x, LONG y);

}  // namespace shell
