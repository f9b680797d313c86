// Keys and focus: WM_CHAR reaches the focus window and goes up the owner chain while nobody
// takes it; clicks and WinSetFocus move the focus with WM_SETFOCUS to both windows; the display's
// keyboard leaving a top-level window takes the focus along and brings it back.
#include <map>

#include "pm/testing_hooks.h"
#include "pm_fixture.h"

namespace {

using KeyboardFocusTest = PmTest;

// Which key each window takes: a character, or a virtual key; everything else it leaves to the
// default procedure (which does not take keys).
std::map<std::uint32_t, std::pair<ULONG, USHORT>>& Takes() {
  // One table serves the procedure and the test, keyed by the number inside the handle. In each
  // pair a 0 means that this half is not used. It lives until the program ends, so a test that
  // fills it has to empty it again.
  static std::map<std::uint32_t, std::pair<ULONG, USHORT>> takes;
  return takes;
}

// The message is logged before it is decided, so a window that lets a key pass still appears in
// the log. TRUE marks the key as taken, and the climb stops at this window.
MRESULT KeyTakingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MessageLog::Instance().Add({hwnd, msg, mp1, mp2});
  if (msg == WM_CHAR) {
    auto it = Takes().find(hwnd.value);
    if (it != Takes().end()) {
      auto [character, vk] = it->second;
      // The checks against 0 keep an unused half from matching. Without them the entry field's
      // {'a', 0} would take 'b', which comes with virtual key 0, and the dialog's {0, VK_ESC}
      // would take VK_F1, which comes with character 0.
      if ((character != 0 && CHARFROMMP(mp2) == character) || (vk != 0 && VKFROMMP(mp2) == vk)) {
        return TRUE;
      }
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Lists windows in the order they received the message, with repeats kept. Take empties the whole
// log, not just the kind asked for, so this can be asked only once per step.
std::vector<HWND> WindowsThatSaw(ULONG msg) {
  std::vector<HWND> out;
  for (const Received& r : MessageLog::Instance().Take({msg})) out.push_back(r.hwnd);
  return out;
}

TEST_F(KeyboardFocusTest, KeysGoToTheFocusWindowThenUpTheOwnerChainUntilOneTakesThem) {
  WinRegisterClass(NULLHANDLE, "TestKeyTaking", KeyTakingProc, 0, 0);
  // The fixture's Make passes the parent as owner and uses the recording class. Here the owner
  // must be chosen apart from the parent, and the class must be the one that can take keys.
  auto make = [&](HWND parent, HWND owner) {
    HWND hwnd = WinCreateWindow(parent, "TestKeyTaking", "", WS_VISIBLE, 0, 0, 40, 40, owner,
                                HWND_TOP, 0, nullptr, nullptr);
    // Only top-level windows are listed for TearDown; children are destroyed along with their
    // parent.
    if (parent == HWND_DESKTOP) made_.push_back(hwnd);
    return hwnd;
  };
  // A dialog on a frame; the dialog owns the entry field; a label inside the entry field has no
  // owner, so its keys go to its parent.
  HWND frame = make(HWND_DESKTOP, NULLHANDLE);
  HWND dialog = make(frame, frame);
  HWND entry = make(dialog, dialog);
  HWND label = make(entry, NULLHANDLE);
  // Each of the three takes a different key, so the list of windows that saw a key shows where it
  // stopped.
  Takes()[frame.value] = {0, VK_F1};
  Takes()[dialog.value] = {0, VK_ESC};
  Takes()[entry.value] = {'a', 0};

  struct Case {
    const char* name;
    HWND focus;
    ULONG character;
    USHORT vk;
    std::vector<HWND> saw;
  };
  // VK_F1 with the focus on the entry field, for example: the entry field takes only 'a', the
  // dialog only VK_ESC, so the frame is the third to see it and the first to take it.
  const Case cases[] = {
      {"taken by the focus window", entry, 'a', 0, {entry}},
      {"left by the entry field, taken by its owner", entry, 0, VK_ESC, {entry, dialog}},
      {"up to the frame", entry, 0, VK_F1, {entry, dialog, frame}},
      {"taken by nobody", entry, 'b', 0, {entry, dialog, frame}},
      {"no owner: the parent", label, 'a', 0, {label, entry}},
      {"no focus in the window: the top-level itself", NULLHANDLE, 0, VK_ESC, {frame}},
  };
  for (const Case& c : cases) {
    // The last case passes NULLHANDLE, which takes the focus away from the window that the case
    // before it left focused.
    WinSetFocus(HWND_DESKTOP, c.focus);
    pmhost::ProcessPendingMessages();
    // Drops what creation and the focus change logged, so that only the key's own messages are
    // compared.
    MessageLog::Instance().Take();
    // The key goes in at the frame in every case; the focus alone decides which window hears it
    // first. A nonzero character selects KC_CHAR, so a case fills in either the character or the
    // virtual key, not both.
    pmhost::InjectKey(frame, c.character ? KC_CHAR : KC_VIRTUALKEY, c.character, c.vk);
    pmhost::ProcessPendingMessages();
    EXPECT_EQ(WindowsThatSaw(WM_CHAR), c.saw) << c.name;
  }
  Takes().clear();
}

TEST_F(KeyboardFocusTest, TypedTextArrivesAsOneUtf8CharacterPerMessage) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 40, 40);
  WinSetFocus(HWND_DESKTOP, top);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();
  pmhost::InjectText(top, "a\xC3\xA9\xE2\x82\xAC ");  // a, e acute, euro sign, space
  pmhost::ProcessPendingMessages();
  std::vector<std::pair<ULONG, USHORT>> keys;
  for (const Received& r : MessageLog::Instance().Take({WM_CHAR})) {
    // Masked, because other flag bits may be set next to KC_CHAR.
    EXPECT_EQ(SHORT1FROMMP(r.mp1) & KC_CHAR, KC_CHAR);
    keys.emplace_back(CHARFROMMP(r.mp2), VKFROMMP(r.mp2));
  }
  // The bytes of a character are packed with the first one lowest: C3 A9 arrives as 0xA9C3, and E2
  // 82 AC as 0xAC82E2. The space is the one character here that also carries a virtual key.
  EXPECT_EQ(keys, (std::vector<std::pair<ULONG, USHORT>>{
                      {'a', 0}, {0xA9C3, 0}, {0xAC82E2, 0}, {' ', VK_SPACE}}));
}

TEST_F(KeyboardFocusTest, ClicksAndSetFocusMoveTheFocusWithSetFocusToBothWindows) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 100, 100);
  HWND a = Make(top, 0, 0, 20, 20);
  HWND b = Make(top, 30, 0, 20, 20);
  HWND off = Make(top, 60, 0, 20, 20, 0, WS_VISIBLE | WS_DISABLED);
  // Starts from no focus, so that the first click has no losing window to report.
  WinSetFocus(HWND_DESKTOP, NULLHANDLE);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();
  // The point 5,5 lies inside each of the 20 by 20 children that get clicked.
  auto click = [](HWND hwnd) {
    pmhost::InjectButton(hwnd, 1, true, 5, 5);
    pmhost::InjectButton(hwnd, 1, false, 5, 5);
    pmhost::ProcessPendingMessages();
  };

  click(a);
  // One message only: mp2 TRUE means gaining the focus, and mp1 is 0 because no window lost it.
  EXPECT_EQ(MessageLog::Instance().Take({WM_SETFOCUS}),
            (std::vector<Received>{{a, WM_SETFOCUS, 0, TRUE}}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);

  EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, b));  // on the owner thread: sent at once
  // No messages are processed in between, so both must have been sent inside the call. The loser
  // hears first, and each is told the other's handle in mp1.
  EXPECT_EQ(MessageLog::Instance().Take({WM_SETFOCUS}),
            (std::vector<Received>{{a, WM_SETFOCUS, MPFROMHWND(b), FALSE},
                                   {b, WM_SETFOCUS, MPFROMHWND(a), TRUE}}));

  // A disabled window takes the focus neither by a click nor by WinSetFocus.
  click(off);
  EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, off));
  EXPECT_EQ(WinGetLastError(NULLHANDLE), PMERR_INVALID_PARAMETER);
  EXPECT_TRUE(MessageLog::Instance().Take({WM_SETFOCUS}).empty());
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);

  // The display's keyboard goes to another program and comes back.
  pmhost::InjectFocus(top, false);
  pmhost::ProcessPendingMessages();
  // While the keyboard is away no window has the focus, yet b must be remembered for the return.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
  pmhost::InjectFocus(top, true);
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
  // Both carry 0 in mp1, since the other side of the change is not one of these windows.
  EXPECT_EQ(MessageLog::Instance().Take({WM_SETFOCUS}),
            (std::vector<Received>{{b, WM_SETFOCUS, 0, FALSE}, {b, WM_SETFOCUS, 0, TRUE}}));

  // A destroyed focus window leaves no focus behind.
  WinDestroyWindow(b);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(KeyboardFocusTest, GetMsgTakesOnlyWhatPassesItsFiltersAndLeavesTheRestInOrder) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 50, 50);
  HWND child = Make(top, 0, 0, 10, 10);
  HWND other = Make(HWND_DESKTOP, 60, 0, 50, 50);
  pmhost::ProcessPendingMessages();
  struct Posted {
    HWND hwnd;
    ULONG msg;
  };
  // The five message numbers all differ, so a number alone identifies an entry later. The one
  // without a window goes to the thread's queue and passes only when no window filter is set.
  const std::vector<Posted> queued{{top, WM_USER + 1},
                                   {other, WM_USER + 2},
                                   {child, WM_USER + 3},
                                   {NULLHANDLE, WM_USER + 4},
                                   {other, WM_CHAR}};
  struct Case {
    const char* name;
    HWND window;
    ULONG first, last;
    std::vector<ULONG> taken;
  };
  // Each case takes as many messages as it lists, so the first leaves WM_CHAR queued although it
  // would pass. With first above last the two bounds themselves still pass: from WM_USER + 4 down
  // to WM_USER + 1, only + 2 and + 3 are held back.
  const Case cases[] = {
      {"no filter", NULLHANDLE, 0, 0, {WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}},
      {"a window and its children", top, 0, 0, {WM_USER + 1, WM_USER + 3}},
      {"another window", other, 0, 0, {WM_USER + 2, WM_CHAR}},
      {"a range", NULLHANDLE, WM_USER + 2, WM_USER + 3, {WM_USER + 2, WM_USER + 3}},
      {"first above last: outside the range",
       NULLHANDLE,
       WM_USER + 4,
       WM_USER + 1,
       {WM_USER + 1, WM_USER + 4, WM_CHAR}},
      {"window and range", other, WM_CHAR, WM_CHAR, {WM_CHAR}},
  };
  const ULONG kEnd = WM_USER + 99;
  for (const Case& c : cases) {
    // Posted afresh for each case, because the loop at the end of a case drains the queue.
    for (const Posted& p : queued) {
      if (p.hwnd) {
        WinPostMsg(p.hwnd, p.msg, 0, 0);
      } else {
        WinPostMsg(NULLHANDLE, p.msg, 0, 0);
      }
    }
    QMSG qmsg;
    std::vector<ULONG> taken;
    // Asks for exactly the expected number, as WinGetMsg waits when nothing in the queue passes
    // the filter.
    for (size_t i = 0; i < c.taken.size(); ++i) {
      ASSERT_TRUE(WinGetMsg(NULLHANDLE, &qmsg, c.window, c.first, c.last)) << c.name;
      taken.push_back(qmsg.msg);
    }
    EXPECT_EQ(taken, c.taken) << c.name;
    // The rest are still there, in the order posted.
    std::vector<ULONG> expectedRest;
    for (const Posted& p : queued) {
      if (std::find(c.taken.begin(), c.taken.end(), p.msg) == c.taken.end()) {
        expectedRest.push_back(p.msg);
      }
    }
    // Posted last as an end mark, so the loop below stops at it and does not wait on an empty
    // queue.
    WinPostMsg(NULLHANDLE, kEnd, 0, 0);
    std::vector<ULONG> rest;
    while (WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0) && qmsg.msg != kEnd) {
      // Paint messages are not among those posted here, so they are left out of the comparison.
      if (qmsg.msg != WM_PAINT) rest.push_back(qmsg.msg);
    }
    EXPECT_EQ(rest, expectedRest) << c.name;
  }
}

TEST_F(KeyboardFocusTest, DefaultCloseDestroysAnOrdinaryTopLevelAndEndsNothing) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 50, 50);
  HWND child = Make(top, 0, 0, 10, 10);
  HWND second = Make(HWND_DESKTOP, 60, 0, 50, 50);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();

  WinSendMsg(child, WM_CLOSE, 0, 0);  // a child's close does nothing by default
  EXPECT_TRUE(WinIsWindow(NULLHANDLE, child));

  pmhost::InjectClose(top);
  // Queued behind the close, it ends the loop below once the close has been handled.
  WinPostMsg(NULLHANDLE, WM_USER, 0, 0);
  std::vector<ULONG> seen;
  QMSG qmsg;
  while (WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
    seen.push_back(qmsg.msg);
    if (qmsg.msg == WM_USER) break;
    // The close takes effect here: the recording procedure hands WM_CLOSE to the default
    // procedure, which destroys the window.
    WinDispatchMsg(NULLHANDLE, &qmsg);
  }
  EXPECT_EQ(seen, (std::vector<ULONG>{WM_CLOSE, WM_USER}));  // and no WM_QUIT
  EXPECT_FALSE(WinIsWindow(NULLHANDLE, top));
  EXPECT_FALSE(WinIsWindow(NULLHANDLE, child));
  EXPECT_TRUE(WinIsWindow(NULLHANDLE, second));
  // The child goes with its parent and hears of it second; the other top-level window is not
  // touched.
  EXPECT_EQ(WindowsThatSaw(WM_DESTROY), (std::vector<HWND>{top, child}));
}

}  // namespace
