// What a LaunchPad object holds beyond the object itself: the windows of its drawers.
#pragma once

#include "wps/wps.h"

namespace pmhost {

inline constexpr ULONG kLaunchPadDrawers = 8;

struct LaunchPadInstance : WPLaunchPad {
  HWND drawers[kLaunchPadDrawers];
};

// The size that a LaunchPad gives a drawer without objects of its own.
inline constexpr LONG kEmptyDrawerWidth = 200;
inline constexpr LONG kEmptyDrawerHeight = 80;

}  // namespace pmhost
