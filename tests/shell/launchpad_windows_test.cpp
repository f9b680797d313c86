// The pad and its drawer on the headless display: the arrow opens and closes the drawer, closing
// the drawer only hides it, and the pad's menu item "Close" ends the message loop.
#include "shell/launchpad_windows.h"

#include <gtest/gtest.h>

#include "pm/win.h"

namespace {

class LaunchPadWindowsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
    hab_ = WinInitialize(0);
    queue_ = WinCreateMsgQueue(hab_, 0);
    windows_ = shell::OpenLaunchPad(hab_, "LaunchPad");
  }
  static void Click(HWND hwnd, int button, LONG x, LONG y) {
    pmhost::InjectButton(hwnd, button, true, x, y);
    pmhost::InjectButton(hwnd, button, false, x, y);
    pmhost::ProcessPendingMessages();
  }
  static inline HAB hab_;
  static inline HMQ queue_;
  static inline shell::LaunchPadWindows windows_;
};

TEST_F(LaunchPadWindowsTest, PadAndDrawerAreTopLevelWithTheDrawerAbove) {
  SWP pad, drawer;
  ASSERT_TRUE(WinQueryWindowPos(windows_.pad, &pad));
  ASSERT_TRUE(WinQueryWindowPos(windows_.drawer, &drawer));
  EXPECT_EQ(drawer.x, pad.x);
  EXPECT_EQ(drawer.y, pad.y + pad.cy);
  EXPECT_TRUE(WinIsWindowVisible(windows_.pad));
  EXPECT_TRUE(WinIsWindowVisible(windows_.drawer));
  EXPECT_FALSE(WinIsWindowVisible(windows_.menu));
  char title[32] = {};
  WinQueryWindowText(windows_.pad, sizeof title, title);
  EXPECT_STREQ(title, "LaunchPad");
}

TEST_F(LaunchPadWindowsTest, ArrowTogglesAndClosingOnlyHidesTheDrawer) {
  const LONG arrowX = shell::kPadWidth / 2;
  const LONG arrowY = shell::kPadHeight - 4;
  ASSERT_TRUE(shell::HitsDrawerArrow(arrowX, arrowY));
  EXPECT_FALSE(shell::HitsDrawerArrow(4, 4));
  Click(windows_.pad, 1, arrowX, arrowY);
  EXPECT_FALSE(WinIsWindowVisible(windows_.drawer));
  Click(windows_.pad, 1, arrowX, arrowY);
  EXPECT_TRUE(WinIsWindowVisible(windows_.drawer));
  Click(windows_.pad, 1, 4, 4);  // elsewhere on the pad
  EXPECT_TRUE(WinIsWindowVisible(windows_.drawer));

  pmhost::InjectClose(windows_.drawer);
  pmhost::ProcessPendingMessages();
  EXPECT_FALSE(WinIsWindowVisible(windows_.drawer));
  EXPECT_TRUE(WinIsWindow(hab_, windows_.drawer));
  Click(windows_.pad, 1, arrowX, arrowY);
  EXPECT_TRUE(WinIsWindowVisible(windows_.drawer));
}

TEST_F(LaunchPadWindowsTest, MenuCloseEndsTheMessageLoop) {
  Click(windows_.pad, 2, 20, 10);
  ASSERT_TRUE(WinIsWindowVisible(windows_.menu));
  Click(windows_.menu, 1, 10, 10);
  EXPECT_FALSE(WinIsWindowVisible(windows_.menu));
  QMSG qmsg;
  int dispatched = 0;
  // WM_CLOSE to the pad is already queued; the loop ends on the WM_QUIT that it posts.
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) {
    WinDispatchMsg(hab_, &qmsg);
    ASSERT_LT(++dispatched, 1000) << "no WM_QUIT";
  }
  EXPECT_EQ(qmsg.msg, WM_QUIT);
}

}  // namespace
