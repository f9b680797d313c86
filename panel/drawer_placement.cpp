/*
 * Computes the new drawer layout apart from the window calls that apply it. PlacePanelInDrawer
 * reads the drawer's current size, passes it through ComputeDrawerPlacement and moves the windows
 * to match. Since the widening starts from the current size, a second call on an already widened
 * drawer widens it again.
 */
#include "panel/drawer_placement.h"

#include "pm/win.h"
#include "render/render.h"

DrawerPlacement ComputeDrawerPlacement(LONG cx, LONG cy, const RECTL& panelRect, LONG panelHeight,
                                       bool clockShown) {
  const LONG r = panelRect.xRight;
  const LONG t = panelRect.yTop;
  DrawerPlacement p;
  // The right and top edges count as inside, so an xRight of 99 gives a width of 100.
  p.panelSize = {r + 1, t + 1};
  if (clockShown) {
    p.drawerSize = {cx + r + panelHeight + 13, cy};
    p.clockPos = {cx - 6, (cy - CLOCK_SIZE) / 2};
    p.panelPos = {cx + 66, (cy - t - 1) / 2};
  } else {
    p.drawerSize = {cx + r + 5, cy};
    // With cy 60 and t 39 the 40-high panel sits at 10.
    p.panelPos = {cx - 6, (cy - t - 1) / 2};
  }
  return p;
}

void PlacePanelInDrawer(HWND drawerWindow) {
  SWP swp;
  WinQueryWindowPos(drawerWindow, &swp);
  const bool clockShown = ClockWindowShown.load(std::memory_order_relaxed);
  const DrawerPlacement p = ComputeDrawerPlacement(swp.cx, swp.cy, PanelLayout.PanelRect,
                                                   PanelLayout.PanelHeight, clockShown);

  WinSetWindowPos(drawerWindow, HWND_TOP, 0, 0, p.drawerSize.cx, p.drawerSize.cy, SWP_SIZE);
  if (clockShown) {
    WinSetWindowPos(WinWindowFromID(drawerWindow, CLOCK_WINDOW_ID), HWND_TOP, p.clockPos.x,
                    p.clockPos.y, 0, 0, SWP_MOVE | SWP_SHOW);
  }
  WinSetWindowPos(WinWindowFromID(drawerWindow, PANEL_WINDOW_ID), HWND_TOP, p.panelPos.x,
                  p.panelPos.y, p.panelSize.cx, p.panelSize.cy, SWP_MOVE | SWP_SIZE);

  RepaintAllPending.store(1, std::memory_order_relaxed);
  WinInvalidateRect(drawerWindow, nullptr, TRUE);
  WinUpdateWindow(drawerWindow);
}
