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
  HWND settings;  // the object's settings notebook's window while it is open
  HWND notebook;
};

inline constexpr LONG kPadWidth = 160;
inline constexpr LONG kPadHeight = 36;
// The arrow that opens and closes drawer 0: a square at the middle of the pad's top edge.
inline constexpr LONG kArrowBox = 16;
inline constexpr LONG kMenuWidth = 90;
inline constexpr LONG kMenuItemHeight = 22;
inline constexpr LONG kSettingsWidth = 420;
inline constexpr LONG kSettingsHeight = 300;
inline constexpr ULONG kNotebookId = 1;

// Opens the pad of the object, showing `title` (cut to fit), and drawer 0 above it, shown and
// empty. The pad's menu offers "Settings" (the object's settings notebook, whose pages the
// object's wpAddSettingsPages adds) and "Close". Closing the pad (its menu's "Close" or the
// window manager's close) posts WM_QUIT to the calling thread's queue.
LaunchPadWindows OpenLaunchPad(HAB hab, WPLaunchPad* object, PCSZ title);

// The settings notebook's window while it is open, else null; closing it destroys its pages.
HWND SettingsWindow();
void CloseSettings();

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
