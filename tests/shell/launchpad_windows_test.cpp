// The pad and its drawer on the headless display: the arrow opens and closes the drawer, closing
// the drawer only hides it, and the pad's menu item "Close" ends the message loop.
#include "shell/launchpad_windows.h"

#include <gtest/gtest.h>

#include "controls/controls.h"
#include "pm/testing_hooks.h"
#include "pm/win.h"
#include "wps/wps.h"

namespace {

// Drives one pad, its drawer and its menu through injected mouse and keyboard messages and checks
// the window state that results. The suite opens the windows once and keeps them in static
// members, so the tests share them and each change has to be undone for the next: the drawer is
// shown again, the settings window closed, the title put back. The test that runs the message loop
// to its end stands last.
class LaunchPadWindowsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
    hab_ = WinInitialize(0);
    // A thread needs its message queue before it can create windows, so this comes ahead of
    // OpenLaunchPad.
    queue_ = WinCreateMsgQueue(hab_, 0);
    object_ = static_cast<WPLaunchPad*>(somNewObject(WPLaunchPadNewClass(1, 2)));
    windows_ = shell::OpenLaunchPad(hab_, object_, "LaunchPad");
  }
  static void Click(HWND hwnd, int button, LONG x, LONG y) {
    // Press and release are both injected before the messages are processed, so one call stands
    // for one whole click. The coordinates count from the window's lower left corner.
    pmhost::InjectButton(hwnd, button, true, x, y);
    pmhost::InjectButton(hwnd, button, false, x, y);
    pmhost::ProcessPendingMessages();
  }
  static inline HAB hab_;
  static inline HMQ queue_;
  static void Key(HWND hwnd, USHORT vk) {
    pmhost::InjectKey(hwnd, KC_VIRTUALKEY, 0, vk);
    pmhost::ProcessPendingMessages();
  }
  static inline shell::LaunchPadWindows windows_;
  static inline WPLaunchPad* object_;
};

TEST_F(LaunchPadWindowsTest, PadAndDrawerAreTopLevelWithTheDrawerAbove) {
  SWP pad, drawer;
  // Asserted, because the comparisons below would read unset positions if a query failed.
  ASSERT_TRUE(WinQueryWindowPos(windows_.pad, &pad));
  ASSERT_TRUE(WinQueryWindowPos(windows_.drawer, &drawer));
  EXPECT_EQ(drawer.x, pad.x);
  // y grows upwards, so the drawer's lower edge meets the pad's top: a pad at y 100 that is 60
  // high puts the drawer at 160.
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
  // The same point is clicked below as a place off the arrow.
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
  // The handle has to outlive the close, since the next arrow click shows the same window again.
  EXPECT_TRUE(WinIsWindow(hab_, windows_.drawer));
  Click(windows_.pad, 1, arrowX, arrowY);
  EXPECT_TRUE(WinIsWindowVisible(windows_.drawer));
}

TEST_F(LaunchPadWindowsTest, MenuSettingsOpensTheNotebookOnceAndEscapeClosesIt) {
  Click(windows_.pad, 2, 20, 10);
  ASSERT_TRUE(WinIsWindowVisible(windows_.menu));
  // The lower item starts at y 0. With items 20 pels high this gives y 30, inside the upper item's
  // 20 to 39.
  Click(windows_.menu, 1, 10, shell::kMenuItemHeight * 2 - 10);  // the upper item
  HWND settings = shell::SettingsWindow();
  ASSERT_TRUE(settings);
  char title[64];
  WinQueryWindowText(settings, sizeof title, title);
  EXPECT_STREQ(title, "LaunchPad - Settings");
  HWND notebook = WinWindowFromID(settings, shell::kNotebookId);
  ULONG first = WinSendMsg(notebook, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0));
  // The notebook opens with its first page on top.
  EXPECT_EQ(WinSendMsg(notebook, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_TOP, 0)), first);
  char tab[32];
  BOOKTEXT text{tab, sizeof tab};
  WinSendMsg(notebook, BKM_QUERYTABTEXT, first, MPFROMP(&text));
  EXPECT_STREQ(tab, "~LaunchPad");

  // The keyboard chooses "Settings" again: the same window comes to the front.
  Click(windows_.pad, 2, 20, 10);
  Key(windows_.menu, VK_DOWN);
  Key(windows_.menu, VK_UP);
  Key(windows_.menu, VK_NEWLINE);
  EXPECT_EQ(shell::SettingsWindow(), settings);
  EXPECT_FALSE(WinIsWindowVisible(windows_.menu));

  // The page's handle is fetched while the notebook still exists, to show afterwards that Escape
  // destroyed the page and did not merely hide it.
  HWND page = HWNDFROMMP(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, first, 0));
  Key(notebook, VK_ESC);
  EXPECT_FALSE(shell::SettingsWindow());
  EXPECT_FALSE(WinIsWindow(hab_, page));
  EXPECT_TRUE(WinIsWindowVisible(windows_.pad));
}

TEST_F(LaunchPadWindowsTest, ALongTitleIsCutToFitThePad) {
  WinSetWindowText(windows_.pad, "A LaunchPad whose title is far too long for its pad");
  pmhost::ProcessPendingMessages();
  // Counts the pels of colour 0 in columns x0 to x1 - 1 and rows 1 to 19; blackIn(6, 40) looks at
  // 34 columns, 646 pels.
  auto blackIn = [](LONG x0, LONG x1) {
    int black = 0;
    for (LONG x = x0; x < x1; ++x) {
      for (LONG y = 1; y < 20; ++y) black += pmhost::ReadPel(windows_.pad, x, y) == 0;
    }
    return black;
  };
  EXPECT_GT(blackIn(6, 40), 0);                                       // the title's start shows
  EXPECT_EQ(blackIn(shell::kPadWidth - 6, shell::kPadWidth - 1), 0);  // and it stops short
  WinSetWindowText(windows_.pad, "LaunchPad");
  pmhost::ProcessPendingMessages();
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
    // Bounds the loop: the 1000th message without a WM_QUIT fails the test.
    ASSERT_LT(++dispatched, 1000) << "no WM_QUIT";
  }
  // WinGetMsg returns false for WM_QUIT but still fills in the message.
  EXPECT_EQ(qmsg.msg, WM_QUIT);
}

}  // namespace
