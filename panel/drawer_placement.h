// Where the panel goes in the LaunchPad's drawer: the drawer is widened and the clock window and
// the gauge panel are set beside the drawer's own contents, centred in its height.
//
// State: `ClockWindowShown`, whether the drawer holds the clock window. The first attach
// (lifecycle.cpp) sets it from the loaded settings, and PlacePanelInDrawer reads it, both on the
// shell thread; it stays as loaded until the library is loaded again, whatever the pages change.
#pragma once

#include <atomic>

#include "os2def.h"

extern std::atomic<bool> ClockWindowShown;

struct DrawerPlacement {
  SIZEL drawerSize;  // the widened drawer; its position stays
  POINTL clockPos;   // meaningful only when the clock window is shown
  POINTL panelPos;
  SIZEL panelSize;
};

// cx and cy are the drawer's size as the LaunchPad left it; panelRect and panelHeight come from
// the panel's layout. All arithmetic is signed 32-bit and halves truncate toward zero, so a
// drawer lower than the panel gives small negative offsets.
DrawerPlacement ComputeDrawerPlacement(LONG cx, LONG cy, const RECTL& panelRect, LONG panelHeight,
                                       bool clockShown);

// Places the panel (and the clock window when it is shown) in the drawer window and has the
// drawer redrawn at once with everything on it.
void PlacePanelInDrawer(HWND drawerWindow);
