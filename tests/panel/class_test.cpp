// The class and metaclass on the platform's object model: the overrides reach their parents,
// the class methods answer, and each override writes exactly one trace line when asked to.
#include <gtest/gtest.h>

#include <string>

#include "panel_fixture.h"
#include "som/som.h"

namespace paneltest {
namespace {

class ClassTest : public PanelTest {
 protected:
  // The trace level is global, so it goes back to 0 here even when a test stopped halfway at level
  // 1. It is reset before the fixture's own teardown, so that closing the windows prints no trace
  // lines either.
  void TearDown() override {
    SOM_TraceLevel = 0;
    PanelTest::TearDown();
  }
};

TEST_F(ClassTest, ClassMethodsAnswerWithoutAnAttach) {
  EXPECT_STREQ(_wpclsQueryTitle(class_), "WPLumaris");
  // The parent's style is asked for at run time, so the check pins only the bit this class adds
  // and holds whatever style the parent reports.
  const ULONG parentStyle = _wpclsQueryStyle(somFindClassByName("WPLaunchPad"));
  EXPECT_EQ(_wpclsQueryStyle(class_), parentStyle | LUMARIS_STYLE_BIT);
  EXPECT_EQ(somClassName(somGetParent(class_)), std::string("WPLaunchPad"));
  EXPECT_EQ(somClassName(somGetParent(metaclass_)), std::string("M_WPLaunchPad"));
}

TEST_F(ClassTest, EveryOverrideTracesOnceAtLevelOneAndNeverAtLevelZero) {
  WPLaunchPad* pad = NewLaunchPad();
  const HWND drawer = NewDrawer();
  // The lambdas capture nothing, which lets them convert to plain function pointers. Drawer number
  // 1 keeps the panel from attaching, so these calls leave no update thread behind that could
  // print into the captured output.
  struct Call {
    const char* line;
    void (*call)(WPLaunchPad* pad, HWND drawer);
  } calls[] = {
      {"\"WPLUMARS\": 2156:\tIn M_WPLumaris:wplumarsM_wpclsQueryStyle \n",
       [](WPLaunchPad*, HWND) { _wpclsQueryStyle(somFindClassByName("WPLumaris")); }},
      {"\"WPLUMARS\": 2167:\tIn M_WPLumaris:wplumarsM_wpclsQueryTitle \n",
       [](WPLaunchPad*, HWND) { _wpclsQueryTitle(somFindClassByName("WPLumaris")); }},
      {"\"WPLUMARS\": 2186:\tIn WPLumaris:wplumars_wpAddSettingsPages \n",
       [](WPLaunchPad* pad, HWND) { _wpAddSettingsPages(pad, NULLHANDLE); }},
      {"\"WPLUMARS\": 2256:\tIn WPLumaris:wplumars_wpSetDrawerHWND \n",
       [](WPLaunchPad* pad, HWND drawer) { _wpSetDrawerHWND(pad, 1, drawer); }},
      {"\"WPLUMARS\": 2354:\tIn WPLumaris:wplumars_wpRefreshDrawer \n",
       [](WPLaunchPad* pad, HWND) { _wpRefreshDrawer(pad, 1); }},
  };
  for (long level : {0L, 1L}) {
    SOM_TraceLevel = level;
    for (const Call& c : calls) {
      ::testing::internal::CaptureStdout();
      c.call(pad, drawer);
      // The whole captured text is compared, so a second line or a line from another override
      // fails as surely as a missing one.
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), level > 0 ? c.line : "")
          << "level " << level;
    }
  }
}

TEST_F(ClassTest, OverridesCallTheirParents) {
  WPLaunchPad* pad = NewLaunchPad();
  const HWND drawer = NewDrawer();
  // The LaunchPad records the drawer and lays it out at its empty size.
  EXPECT_TRUE(_wpSetDrawerHWND(pad, 1, drawer));
  EXPECT_EQ(_wpQueryDrawerHWND(pad, 1), drawer);
  // Shrinking the drawer to 10 x 10 first means that the 200 x 80 below can only come from the
  // parent's refresh. With drawer number 1 the panel's own widening stays out of the figures.
  WinSetWindowPos(drawer, NULLHANDLE, 0, 0, 10, 10, SWP_SIZE);
  EXPECT_TRUE(_wpRefreshDrawer(pad, 1));
  SWP swp;
  WinQueryWindowPos(drawer, &swp);
  EXPECT_EQ(swp.cx, 200);
  EXPECT_EQ(swp.cy, 80);
}

}  // namespace
}  // namespace paneltest
