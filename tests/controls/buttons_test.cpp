// Check boxes and push buttons: what a click, a key and BM_SETCHECK do and whom they tell.
#include "controls_fixture.h"

namespace {

using ButtonsTest = ControlsTest;

// The first parameter of a WM_CONTROL message: the control's id in the low half, what happened to
// it in the high half. RecordingDlgProc keeps that parameter whole, so one comparison checks both.
MPARAM Clicked(SHORT id) {
  return MPFROM2SHORT(id, BN_CLICKED);
}

// Follows one box through mouse, message and keyboard, checking after each step both its state and
// what its owner heard.
TEST_F(ButtonsTest, ACheckBoxTogglesAndNotifiesOncePerClickButNotForSetCheck) {
  HWND dialog = Dialog(
      {VisibleDialogItem(kButton, 10, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 100, 10, "~box")});
  HWND box = WinWindowFromID(dialog, 10);

  Click(box);
  EXPECT_EQ(WinSendMsg(box, BM_QUERYCHECK, 0, 0), 1u);
  Click(box);
  EXPECT_EQ(WinSendMsg(box, BM_QUERYCHECK, 0, 0), 0u);
  // Each click is a press and a release, yet two clicks must leave two entries: one notification
  // for each change, none for the press alone.
  EXPECT_EQ(HeardLog(), (std::vector<Heard>{{WM_CONTROL, Clicked(10)}, {WM_CONTROL, Clicked(10)}}));

  // Cleared so that the check for silence below covers BM_SETCHECK alone and not the two clicks
  // before it.
  HeardLog().clear();
  WinSendMsg(box, BM_SETCHECK, 1, 0);
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(WinSendMsg(box, BM_QUERYCHECK, 0, 0), 1u);
  EXPECT_TRUE(HeardLog().empty());

  // The click gave it the focus: Space toggles it, and so does Alt with its mnemonic.
  Key(box, VK_SPACE, 0, ' ');
  EXPECT_EQ(WinSendMsg(box, BM_QUERYCHECK, 0, 0), 0u);
  // The mnemonic is the b of "~box", and the capital B must find it as well. The box goes from 1
  // after BM_SETCHECK to 0 by Space and back to 1 here.
  Key(box, 0, KC_ALT, 'B');
  EXPECT_EQ(WinSendMsg(box, BM_QUERYCHECK, 0, 0), 1u);
  EXPECT_EQ(HeardLog(), (std::vector<Heard>{{WM_CONTROL, Clicked(10)}, {WM_CONTROL, Clicked(10)}}));
}

// Unlike a check box, a push button reports with WM_COMMAND, whose first parameter is the bare id.
// Mouse, Space and Enter must give the same message.
TEST_F(ButtonsTest, APushButtonCommandsItsOwnerOnClickSpaceAndEnter) {
  HWND dialog =
      Dialog({VisibleDialogItem(kButton, 20, BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 40, 14, "undo")});
  HWND button = WinWindowFromID(dialog, 20);
  Click(button);
  Key(button, VK_SPACE, 0, ' ');
  Key(button, VK_NEWLINE);
  // The count is asserted first, since the loop below would pass without a word over an empty log.
  ASSERT_EQ(HeardLog().size(), 3u);
  for (const Heard& h : HeardLog()) EXPECT_EQ(h, (Heard{WM_COMMAND, MPFROMSHORT(20)}));
}

TEST_F(ButtonsTest, ADisabledControlIgnoresClicksAndIsSkippedByTab) {
  HWND dialog = Dialog({
      VisibleDialogItem(kButton, 1, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 70, 100, 10, "first"),
      VisibleDialogItem(kButton, 2, BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED, 10, 50, 100, 10,
                        "off"),
      VisibleDialogItem(kEntry, 3, ES_MARGIN | WS_TABSTOP | WS_DISABLED, 10, 30, 100, 8),
      VisibleDialogItem(kButton, 4, BS_PUSHBUTTON | WS_TABSTOP, 10, 5, 40, 14, "last"),
  });
  HWND off = WinWindowFromID(dialog, 2);
  HWND entry = WinWindowFromID(dialog, 3);
  Click(off);
  Click(entry);
  // The key is injected straight at the entry field, so it is the field's being disabled, not a
  // lack of focus, that must keep the text empty.
  Key(entry, 0, 0, 'x');
  EXPECT_EQ(WinSendMsg(off, BM_QUERYCHECK, 0, 0), 0u);
  EXPECT_EQ(Text(entry), "");
  EXPECT_TRUE(HeardLog().empty());
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), off);
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), entry);

  // The focus is put on the first box by hand. From there Tab has to pass over both disabled
  // items, 2 and 3, to reach 4, and Shift+Tab over the same two to come back to 1.
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, 1));
  Key(dialog, VK_TAB);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dialog, 4));
  Key(dialog, VK_BACKTAB, KC_SHIFT);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dialog, 1));

  // Enabled again, it takes clicks and its place in the tab order.
  WinEnableWindow(off, TRUE);
  // The focus is on 1 again, so the next stop is now item 2; item 3 is still disabled.
  Key(dialog, VK_TAB);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), off);
  Click(off);
  EXPECT_EQ(WinSendMsg(off, BM_QUERYCHECK, 0, 0), 1u);
}

}  // namespace
