// The LaunchPad on the desktop: the pad, its drawer 0 just above it, and the pad's pop-up menu.
// Both are top-level windows; the drawer lives as long as the pad and closing it only hides it.
#pragma once

#include "os2def.h"
#include "pm/win.h"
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

// Moves the pad to `pad` (desktop pels) and the drawer with it, above the pad or below it when
// there is no room above.
void MoveLaunchPad(POINTL pad);

// Looks at an input message before it is dispatched, for moving the LaunchPad: button 1 pressed
// on the pad away from the arrow, or button 2 anywhere on the pad or the drawer, then dragged,
// moves both; the place is kept for the next start when the button is let go. True when the
// message belonged to a drag and must not be dispatched.
bool HandleMoveInput(const QMSG& qmsg);

// Whether a point of the pad (window pels) hits the drawer arrow.
bool HitsDrawerArrow(LONG x, LONG y);

}  // namespace shell
