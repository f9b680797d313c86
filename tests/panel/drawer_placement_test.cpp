// Where the panel and the clock window go in the drawer, and the drawer's new width.
#include "panel/drawer_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawerPlacement, WidensTheDrawerAndCentresTheWindowsInIt) {
  const RECTL panelRect{0, 0, 165, 67};
  struct Case {
    const char* what;
    LONG cx, cy;
    bool clockShown;
    SIZEL drawer;
    POINTL clock, panel;
  } cases[] = {
      {"with the clock", 200, 80, true, {446, 80}, {194, 8}, {266, 6}},
      {"without the clock", 200, 80, false, {370, 80}, {0, 0}, {194, 6}},
      {"a drawer lower than the clock", 200, 61, true, {446, 61}, {194, -1}, {266, -3}},
      {"a drawer lower than the panel", 200, 60, false, {370, 60}, {0, 0}, {194, -4}},
      {"an odd height", 120, 81, true, {366, 81}, {114, 8}, {186, 6}},
  };
  for (const Case& c : cases) {
    const DrawerPlacement p = ComputeDrawerPlacement(c.cx, c.cy, panelRect, 68, c.clockShown);
    EXPECT_EQ(p.drawerSize.cx, c.drawer.cx) << c.what;
    EXPECT_EQ(p.drawerSize.cy, c.drawer.cy) << c.what;
    if (c.clockShown) {
      EXPECT_EQ(p.clockPos, c.clock) << c.what;
    }
    EXPECT_EQ(p.panelPos, c.panel) << c.what;
    EXPECT_EQ(p.panelSize.cx, 166) << c.what;
    EXPECT_EQ(p.panelSize.cy, 68) << c.what;
  }
}

TEST(DrawerPlacement, ALowScreenPanelKeepsTheClockWidthRule) {
  // On a low screen the panel is 64 high; the drawer widens by the panel height, not 64.
  const DrawerPlacement p = ComputeDrawerPlacement(200, 80, RECTL{0, 0, 150, 63}, 64, true);
  EXPECT_EQ(p.drawerSize.cx, 200 + 150 + 64 + 13);
  EXPECT_EQ(p.panelPos, (POINTL{266, 8}));
  EXPECT_EQ(p.panelSize.cy, 64);
}

}  // namespace
