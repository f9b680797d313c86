// Where the LaunchPad stands on the desktop: the place kept between runs, the place it takes
// without one, and the rules that keep it on the screen. Pure functions of the monitors'
// areas, in desktop pels (lower-left origin, y up).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os2def.h"

namespace shell {

// How far from the desktop's origin a kept place may lie. A place farther off lies off every
// screen all the same, and is brought this near, so that the arithmetic of the pad's and the
// drawer's edges stays far from the bounds of a LONG.
inline constexpr LONG kFarthestPlace = 1 << 20;

// $PMSHELL_HOME/launchpad: one line "x y", the pad's lower-left corner.
std::string PlaceFilePath();
std::optional<POINTL> ReadPlace(const std::string& path);
// The place in the file's text: each number within kFarthestPlace of 0, or nothing when the text
// holds no two whole numbers that a long holds.
std::optional<POINTL> ParsePlace(std::string_view text);
// Written whole or not at all (a temporary file renamed over the old one); makes the folder.
bool WritePlace(const std::string& path, POINTL pad);

// The monitor that holds most of the rectangle; the nearest one when none holds any of it.
RECTL MonitorHolding(const RECTL& area, const std::vector<RECTL>& monitors);
// The pad's place moved just enough to lie whole on the monitor that holds most of it.
POINTL PullOntoScreen(POINTL pad, LONG cx, LONG cy, const std::vector<RECTL>& monitors);
// Bottom centre of the primary monitor, a little above its edge.
POINTL DefaultPlace(LONG cx, LONG cy, const std::vector<RECTL>& monitors);
// The drawer's lower edge: just above the pad, or just below it when the monitor has no room
// above.
LONG DrawerBottom(POINTL pad, LONG padCx, LONG padCy, LONG drawerCy,
                  const std::vector<RECTL>& monitors);

}  // namespace shell
