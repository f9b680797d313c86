// What a LaunchPad object holds beyond the object itself: the windows of its drawers, the pad
// window that shows it, and the settings that its pages edit.
#pragma once

#include "pmhost_api.h"
#include "wps/wps.h"

PMHOST_API_BEGIN

namespace pmhost {

inline constexpr ULONG kLaunchPadDrawers = 8;
inline constexpr ULONG kLaunchPadTitleSize = 64;  // bytes of UTF-8 with the terminating zero

// Objects are zero-filled records, so every member starts as zero.
struct LaunchPadInstance : WPLaunchPad {
  HWND drawers[kLaunchPadDrawers];
  HWND pad;  // gets the title as its text, and stays above other windows while `floating`
  char title[kLaunchPadTitleSize];
  BOOL floating;
};

// The object as a LaunchPad, or null when it is an object of another kind.
LaunchPadInstance* AsLaunchPad(WPObject* object);

// Ties the object to the window that shows it, with the object's title, floating above other
// windows.
void ShowLaunchPadIn(WPLaunchPad* pad, HWND padWindow, PCSZ title);

// The size that a LaunchPad gives a drawer without objects of its own.
inline constexpr LONG kEmptyDrawerWidth = 200;
inline constexpr LONG kEmptyDrawerHeight = 80;

}  // namespace pmhost

PMHOST_API_END
