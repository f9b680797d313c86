// The built-in classes on the headless display: creation entries, class methods, drawers and
// the settings pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controls.h"
#include "pm/testing_hooks.h"
#include "pm/win.h"
#include "wps/launchpad_instance.h"
#include "wps/settings_pages.h"
#include "wps/wps.h"

namespace {

// Drives the built-in classes through their public calls and checks the effect on real windows of
// a headless display. The display, anchor block and message queue are set up once and shared by
// the whole suite, because windows need them; teardown releases the queue before the anchor block.
// Tests make their own pads and windows and destroy them at the end. The settings pages are
// examined twice: against a fake notebook that records the messages it gets, and inside a real one
// that is operated by clicks and keys.
class LaunchPad : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
    hab_ = WinInitialize(0);
    queue_ = WinCreateMsgQueue(hab_, 0);
  }
  static void TearDownTestSuite() {
    WinDestroyMsgQueue(queue_);
    WinTerminate(hab_);
  }
  static HWND TopLevel(LONG x, LONG y, LONG cx, LONG cy) {
    return WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, x, y, cx, cy, NULLHANDLE,
                           HWND_TOP, 0, nullptr, nullptr);
  }
  static inline HAB hab_;
  static inline HMQ queue_;
};

TEST_F(LaunchPad, CreationEntriesBuildOnceAndAnswerVersionOnePointTwo) {
  SOMClass* launchPad = WPLaunchPadNewClass(1, 2);
  ASSERT_NE(launchPad, nullptr);
  // Asking again must return the same class object, not build a second one.
  EXPECT_EQ(WPLaunchPadNewClass(1, 2), launchPad);
  EXPECT_EQ(WPLaunchPadNewClass(0, 0), launchPad);
  // Version 1.2 is what the class offers, so a request for minor version 3 is refused, while 0, 0
  // above is accepted.
  EXPECT_EQ(WPLaunchPadNewClass(1, 3), nullptr);
  EXPECT_EQ(WPLaunchPadClassData.classObject, launchPad);
  // Building the launch pad class has also built its parent, which was not asked for here.
  EXPECT_EQ(WPObjectClassData.classObject, somGetParent(launchPad));
  EXPECT_EQ(M_WPLaunchPadNewClass(1, 2), somGetMetaclass(launchPad));
  EXPECT_EQ(M_WPLaunchPadClassData.classObject, somGetMetaclass(launchPad));
  std::vector<somMToken> tokens = {
      WPObjectClassData.wpAddSettingsPages, WPLaunchPadClassData.wpSetDrawerHWND,
      WPLaunchPadClassData.wpRefreshDrawer, WPLaunchPadClassData.wpQueryDrawerHWND,
      M_WPObjectClassData.wpclsQueryStyle,  M_WPObjectClassData.wpclsQueryTitle};
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_NE(tokens[i], 0) << i;
    // Compares each token with those before it, so the six tokens are checked in 15 pairs; two
    // equal tokens would make one method answer for another.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(tokens[i], tokens[j]) << i << " " << j;
  }
}

TEST_F(LaunchPad, ClassMethodsAnswerForTheClassObject) {
  SOMClass* launchPad = WPLaunchPadNewClass(1, 2);
  SOMClass* object = WPObjectNewClass(1, 2);
  EXPECT_STREQ(_wpclsQueryTitle(launchPad), "LaunchPad");
  EXPECT_STREQ(_wpclsQueryTitle(object), "Object");
  // The metaclass answers with the title of the class it belongs to.
  EXPECT_STREQ(_wpclsQueryTitle(somGetMetaclass(launchPad)), "LaunchPad");
  EXPECT_EQ(_wpclsQueryStyle(object), 0u);
  EXPECT_NE(_wpclsQueryStyle(launchPad), 0u);
  EXPECT_EQ(_wpclsQueryTitle(nullptr), nullptr);
}

TEST_F(LaunchPad, RefreshGivesTheDrawerItsOwnSizeInPlace) {
  auto* pad = static_cast<WPLaunchPad*>(somNewObject(WPLaunchPadNewClass(1, 2)));
  ASSERT_NE(pad, nullptr);
  HWND drawer = TopLevel(50, 60, 30, 20);
  EXPECT_EQ(_wpQueryDrawerHWND(pad, 0), NULLHANDLE);
  EXPECT_FALSE(_wpRefreshDrawer(pad, 0)) << "no drawer window yet";
  EXPECT_TRUE(_wpSetDrawerHWND(pad, 0, drawer));
  EXPECT_EQ(_wpQueryDrawerHWND(pad, 0), drawer);
  // A drawer number out of range is refused and must leave nothing behind, so the query after it
  // finds no window.
  EXPECT_FALSE(_wpSetDrawerHWND(pad, 99, drawer));
  EXPECT_EQ(_wpQueryDrawerHWND(pad, 99), NULLHANDLE);

  EXPECT_TRUE(_wpRefreshDrawer(pad, 0));
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(drawer, &swp));
  // The window was made 30 by 20 at 50, 60: the refresh keeps the position and replaces the size
  // with 200 by 80.
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
            (std::vector<LONG>{50, 60, 200, 80}));
  // A subclass widens the drawer after the refresh; the next refresh starts from scratch.
  WinSetWindowPos(drawer, NULLHANDLE, 0, 0, 446, 80, SWP_SIZE);
  EXPECT_TRUE(_wpRefreshDrawer(pad, 0));
  WinQueryWindowPos(drawer, &swp);
  EXPECT_EQ(swp.cx, 200);
  WinDestroyWindow(drawer);
  somFreeObject(pad);
}

// A notebook that only keeps what the pages asked of it.
struct NotebookPage {
  USHORT style = 0;
  USHORT order = 0;
  std::string tab;
  bool hasWindow = false;
};
// Global because the window procedure has no other way to reach the test; the test that uses it
// clears it first.
std::vector<NotebookPage> notebookPages;

// Page ids are positions counted from 1: inserting the first page returns 1, and the other
// messages look it up at index 0. An id that was not handed out makes at() throw.
MRESULT FakeNotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case BKM_INSERTPAGE:
      // The low half of mp2 carries the style bits and the high half the place in the order.
      notebookPages.push_back({static_cast<USHORT>(SHORT1FROMMP(mp2)),
                               static_cast<USHORT>(SHORT2FROMMP(mp2)), "", false});
      return notebookPages.size();
    case BKM_SETTABTEXT:
      notebookPages.at(mp1 - 1).tab = static_cast<const char*>(PVOIDFROMMP(mp2));
      return TRUE;
    case BKM_SETPAGEWINDOWHWND:
      notebookPages.at(mp1 - 1).hasWindow = static_cast<bool>(HWNDFROMMP(mp2));
      return TRUE;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

TEST_F(LaunchPad, SettingsPagesEndWithTheGeneralPageOnAMajorTab) {
  auto* pad = static_cast<WPLaunchPad*>(somNewObject(WPLaunchPadNewClass(1, 2)));
  EXPECT_FALSE(_wpAddSettingsPages(pad, NULLHANDLE));
  WinRegisterClass(hab_, "FakeNotebook", FakeNotebookProc, 0, 0);
  HWND notebook = WinCreateWindow(HWND_DESKTOP, "FakeNotebook", "", 0, 0, 0, 300, 200, NULLHANDLE,
                                  HWND_TOP, 0, nullptr, nullptr);
  notebookPages.clear();
  EXPECT_TRUE(_wpAddSettingsPages(pad, notebook));
  // Must stop the test here when no page arrived, since back() on an empty vector is undefined.
  ASSERT_GE(notebookPages.size(), 1u);
  const NotebookPage& last = notebookPages.back();
  EXPECT_EQ(last.tab, "~General");
  EXPECT_TRUE(last.style & BKA_MAJOR);
  EXPECT_EQ(last.order, BKA_LAST);
  for (const NotebookPage& page : notebookPages) EXPECT_TRUE(page.hasWindow) << page.tab;
  WinDestroyWindow(notebook);
  somFreeObject(pad);
}

TEST_F(LaunchPad, ThePagesEditThePadsTitleAndWhetherItFloats) {
  auto* pad = static_cast<WPLaunchPad*>(somNewObject(WPLaunchPadNewClass(1, 2)));
  HWND padWindow = TopLevel(0, 0, 160, 36);
  pmhost::ShowLaunchPadIn(pad, padWindow, "LaunchPad");
  HWND frame = TopLevel(0, 100, 420, 300);
  HWND notebook = WinCreateWindow(frame, WC_NOTEBOOK, "", WS_VISIBLE, 0, 0, 420, 300, frame,
                                  HWND_TOP, 1, nullptr, nullptr);
  ASSERT_TRUE(_wpAddSettingsPages(pad, notebook));
  // The pad's own page is expected first and the General page last, so both are found by position.
  ULONG first = WinSendMsg(notebook, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0));
  ULONG last = WinSendMsg(notebook, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_LAST, 0));
  HWND launchPadPage = HWNDFROMMP(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, first, 0));
  HWND generalPage = HWNDFROMMP(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, last, 0));

  HWND floatBox = WinWindowFromID(launchPadPage, pmhost::kFloatCheckBoxId);
  EXPECT_EQ(WinSendMsg(floatBox, BM_QUERYCHECK, 0, 0), 1u);
  WinSendMsg(floatBox, BM_CLICK, 0, 0);
  // The box started out checked, so one click clears it, and the pad must follow at once, without
  // a separate step to apply it.
  EXPECT_FALSE(pmhost::AsLaunchPad(pad)->floating);

  WinSendMsg(notebook, BKM_TURNTOPAGE, last, 0);
  HWND title = WinWindowFromID(generalPage, pmhost::kTitleFieldId);
  WinSetFocus(HWND_DESKTOP, title);
  // End moves the cursor behind the existing title, so the typed text is added to "LaunchPad"
  // instead of landing inside it.
  pmhost::InjectKey(title, KC_VIRTUALKEY, 0, VK_END);
  pmhost::InjectText(title, " 2");
  // Injected input waits in the queue; the title is unchanged until these messages are handled.
  pmhost::ProcessPendingMessages();
  char text[64];
  WinQueryWindowText(padWindow, sizeof text, text);
  EXPECT_STREQ(text, "LaunchPad 2");
  EXPECT_STREQ(pmhost::AsLaunchPad(pad)->title, "LaunchPad 2");

  WinDestroyWindow(frame);
  WinDestroyWindow(padWindow);
  somFreeObject(pad);
}

// How far below its page's top edge an item of the page shows, in pels.
LONG BelowThePagesTop(HWND notebook, ULONG pageId, ULONG itemId) {
  WinSendMsg(notebook, BKM_TURNTOPAGE, pageId, 0);
  pmhost::ProcessPendingMessages();
  HWND page = HWNDFROMMP(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, pageId, 0));
  SWP pageSwp, itemSwp;
  WinQueryWindowPos(page, &pageSwp);
  WinQueryWindowPos(WinWindowFromID(page, itemId), &itemSwp);
  // Window coordinates start at the bottom left, so an item's top edge is y + cy. In a page 200
  // high, an item at y 150 with height 20 ends at 170 and lies 30 below the top.
  return pageSwp.cy - (itemSwp.y + itemSwp.cy);
}

TEST_F(LaunchPad, ItsPagesShowTheirItemsAtTheTopOfAnyPageArea) {
  auto* pad = static_cast<WPLaunchPad*>(somNewObject(WPLaunchPadNewClass(1, 2)));
  HWND padWindow = TopLevel(0, 0, 160, 36);
  pmhost::ShowLaunchPadIn(pad, padWindow, "LaunchPad");
  std::vector<LONG> floatBox, titleField;
  for (LONG height : {300, 520}) {
    // Each height gets a new frame and notebook while the pad stays the same, so index 0 below
    // belongs to 300 and index 1 to 520.
    HWND frame = TopLevel(0, 100, 420, height);
    HWND notebook = WinCreateWindow(frame, WC_NOTEBOOK, "", WS_VISIBLE, 0, 0, 420, height, frame,
                                    HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(_wpAddSettingsPages(pad, notebook));
    ULONG first = WinSendMsg(notebook, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0));
    ULONG last = WinSendMsg(notebook, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_LAST, 0));
    floatBox.push_back(BelowThePagesTop(notebook, first, pmhost::kFloatCheckBoxId));
    titleField.push_back(BelowThePagesTop(notebook, last, pmhost::kTitleFieldId));
    WinDestroyWindow(frame);
  }
  // The same small distance from the top, whatever the page's height.
  EXPECT_EQ(floatBox[0], floatBox[1]);
  EXPECT_EQ(titleField[0], titleField[1]);
  for (LONG below : {floatBox[0], titleField[0]}) {
    // Equal distances alone would also hold for items cut off above the page or far down it, so
    // the distance must lie between 0 and 60.
    EXPECT_GT(below, 0);
    EXPECT_LT(below, 60);
  }
  WinDestroyWindow(padWindow);
  somFreeObject(pad);
}

}  // namespace
