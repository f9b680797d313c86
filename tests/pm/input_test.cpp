// Presses and releases become button messages, clicks, double clicks and context menu requests
// for the deepest visible window under the pointer.
#include "pm/testing_hooks.h"
#include "pm_fixture.h"

namespace {

using InputTest = PmTest;

// One press or release. The place is in the child window's own pels, and the time counts from the
// start of the case, not from the clock's zero.
struct Step {
  int button;
  bool down;
  LONG x, y;
  ULONG atMs;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::pair<ULONG, MPARAM>> expected;  // message and mp1 at the child
};

TEST_F(InputTest, PressesAndReleasesBecomeClicksAndDoubleClicks) {
  // Both coordinates travel in one message parameter, so a single comparison of mp1 checks the
  // place as well.
  const MPARAM at55 = MPFROM2SHORT(5, 5);
  // The place of a click is as wide as the motion start that the shell's drags go by.
  const LONG near = WinQuerySysValue(HWND_DESKTOP, SV_CXMOTIONSTART);
  // The cases below place releases exactly at this distance and one pel beyond it. A distance of 0
  // would turn the first of them into a release on the spot.
  ASSERT_GT(near, 0);
  // One value serves both axes: the click case moves by it in x and y together, the drag case
  // passes it in y alone.
  ASSERT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYMOTIONSTART), near);
  const auto at = [](LONG x, LONG y) {
    return MPFROM2SHORT(static_cast<SHORT>(x), static_cast<SHORT>(y));
  };
  // The times carry the double click cases: a second press 300 ms after the first pairs with it
  // even one pel aside, while one at 600 ms starts a new click.
  const Case cases[] = {
      {"single click",
       {{1, true, 5, 5, 0}, {1, false, 5, 5, 80}},
       {{WM_BUTTON1DOWN, at55}, {WM_BUTTON1UP, at55}, {WM_BUTTON1CLICK, at55}}},
      {"double click: a single click first, then the double click in place of the press",
       {{1, true, 5, 5, 0}, {1, false, 5, 5, 80}, {1, true, 6, 5, 300}, {1, false, 6, 5, 380}},
       {{WM_BUTTON1DOWN, at55},
        {WM_BUTTON1UP, at55},
        {WM_BUTTON1CLICK, at55},
        {WM_BUTTON1DBLCLK, MPFROM2SHORT(6, 5)},
        {WM_BUTTON1UP, MPFROM2SHORT(6, 5)}}},
      {"two clicks too far apart in time",
       {{1, true, 5, 5, 0}, {1, false, 5, 5, 80}, {1, true, 5, 5, 600}, {1, false, 5, 5, 680}},
       {{WM_BUTTON1DOWN, at55},
        {WM_BUTTON1UP, at55},
        {WM_BUTTON1CLICK, at55},
        {WM_BUTTON1DOWN, at55},
        {WM_BUTTON1UP, at55},
        {WM_BUTTON1CLICK, at55}}},
      {"a drag is no click",
       {{1, true, 2, 2, 0}, {1, false, 12, 2, 80}},
       {{WM_BUTTON1DOWN, MPFROM2SHORT(2, 2)}, {WM_BUTTON1UP, MPFROM2SHORT(12, 2)}}},
      {"a release as far as the motion start is still a click",
       {{1, true, 2, 2, 0}, {1, false, 2 + near, 2 + near, 80}},
       {{WM_BUTTON1DOWN, at(2, 2)},
        {WM_BUTTON1UP, at(2 + near, 2 + near)},
        {WM_BUTTON1CLICK, at(2 + near, 2 + near)}}},
      {"one pel past the motion start is a drag",
       {{1, true, 2, 2, 0}, {1, false, 2, 3 + near, 80}},
       {{WM_BUTTON1DOWN, at(2, 2)}, {WM_BUTTON1UP, at(2, 3 + near)}}},
      {"button 2 asks for the context menu",
       {{2, true, 5, 5, 0}, {2, false, 5, 5, 80}},
       {{WM_BUTTON2DOWN, at55},
        {WM_BUTTON2UP, at55},
        {WM_BUTTON2CLICK, at55},
        {WM_CONTEXTMENU, at55}}},
  };
  // Only these messages are compared. Both buttons are listed for every case, so a stray message
  // of the other button fails it too.
  const std::vector<ULONG> mouse{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK, WM_BUTTON1DBLCLK,
                                 WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2CLICK, WM_CONTEXTMENU};
  // Each case starts 1,000,000 ms after the one before. The third runs from 3,000,000, with its
  // presses at 3,000,000 and 3,000,600, so no press can pair with a click of an earlier case.
  ULONG base = 1000000;
  for (const Case& c : cases) {
    HWND top = Make(HWND_DESKTOP, 0, 0, 100, 100);
    HWND child = Make(top, 30, 40, 20, 20, 1);
    pmhost::ProcessPendingMessages();
    // Drops what making the windows logged, so that the log starts with the injected input.
    MessageLog::Instance().Take();
    for (const Step& s : c.steps) {
      pmhost::InjectButtonAt(child, s.button, s.down, s.x, s.y, base + s.atMs);
    }
    pmhost::ProcessPendingMessages();
    std::vector<Received> expected;
    for (const auto& [msg, mp1] : c.expected) expected.push_back({child, msg, mp1, 0});
    std::vector<Received> atChild;
    for (const Received& r : MessageLog::Instance().Take(mouse)) {
      // What the top window logs is left out here; the table speaks for the child alone.
      if (r.hwnd == child) atChild.push_back(r);
    }
    EXPECT_EQ(atChild, expected) << c.name;
    base += 1000000;
  }
}

TEST_F(InputTest, MovesWhileAButtonIsHeldGoToThePressedWindowAndMakeNoClick) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 100, 100);
  // The top window sits at the desktop's origin, so the child's pels are desktop pels less (30,
  // 40): desktop (35, 45) is (5, 5) in the child, and (90, 45) is (60, 5), outside its 20 pels.
  HWND child = Make(top, 30, 40, 20, 20, 1);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();
  const std::vector<ULONG> mouse{WM_MOUSEMOVE, WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2CLICK,
                                 WM_CONTEXTMENU};
  pmhost::InjectPointerMove(35, 45);  // no button held: nobody is told
  pmhost::InjectButton(child, 2, true, 5, 5);
  // Desktop pels; the pointer leaves the child, which still gets the moves in its own pels.
  pmhost::InjectPointerMove(90, 45);
  pmhost::InjectPointerMove(35, 45);  // and comes back: still a drag, no click
  // The release is on the very spot of the press, so comparing those two places alone would make
  // it a click; the move away in between must be remembered.
  pmhost::InjectButton(child, 2, false, 5, 5);
  pmhost::InjectPointerMove(90, 45);  // released: nobody is told
  pmhost::ProcessPendingMessages();
  std::vector<Received> expected{{child, WM_BUTTON2DOWN, MPFROM2SHORT(5, 5), 0},
                                 {child, WM_MOUSEMOVE, MPFROM2SHORT(60, 5), 0},
                                 {child, WM_MOUSEMOVE, MPFROM2SHORT(5, 5), 0},
                                 {child, WM_BUTTON2UP, MPFROM2SHORT(5, 5), 0}};
  // Nothing is filtered by window here, so a move told to the top window would fail the test as
  // well.
  EXPECT_EQ(MessageLog::Instance().Take(mouse), expected);
}

TEST_F(InputTest, HitTestingFindsTheDeepestVisibleWindowInItsOwnPels) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 200, 100);
  // Places nest: the inner window begins at 50 + 10, 10 + 10 in top-level pels, so a press at (65,
  // 25) is (5, 5) there.
  HWND panel = Make(top, 50, 10, 100, 80, 42);
  HWND inner = Make(panel, 10, 10, 20, 20, 1);
  // The last argument leaves out the visible style. The window covers x 110 to 129 and y 20 to 39
  // of the top window, where the press at (115, 25) lands.
  HWND hidden = Make(panel, 60, 10, 20, 20, 2, 0);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();

  struct Hit {
    LONG x, y;  // top-level pels
    HWND expected;
    MPARAM local;
  } hits[] = {
      {5, 5, top, MPFROM2SHORT(5, 5)},
      {50, 10, panel, MPFROM2SHORT(0, 0)},
      {65, 25, inner, MPFROM2SHORT(5, 5)},
      {115, 25, panel, MPFROM2SHORT(65, 15)},  // the hidden child lets the click through
      {150, 10, top, MPFROM2SHORT(150, 10)},   // right edge of the panel is outside it
  };
  (void)hidden;
  for (const Hit& h : hits) {
    // The press is given in the top window's pels, and the hit test has to find the receiver and
    // convert the place.
    pmhost::InjectButton(top, 1, true, h.x, h.y);
    pmhost::InjectButton(top, 1, false, h.x + 50, h.y);  // a drag: no click to confuse the count
    pmhost::ProcessPendingMessages();
    auto got = MessageLog::Instance().Take({WM_BUTTON1DOWN});
    // Exactly one press also shows that the log was emptied in the round before, and it guards the
    // indexing below.
    ASSERT_EQ(got.size(), 1u) << h.x << "," << h.y;
    EXPECT_EQ(got[0], (Received{h.expected, WM_BUTTON1DOWN, h.local, 0})) << h.x << "," << h.y;
  }
}

TEST_F(InputTest, ContextMenuTravelsUpToTheParentInItsPels) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 200, 100);
  // The child is a plain static control that leaves the request to its parent, which is its owner
  // too.
  HWND child = WinCreateWindow(top, WC_STATIC, "", WS_VISIBLE, 50, 10, 20, 20, top, HWND_TOP, 1,
                               nullptr, nullptr);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();
  pmhost::InjectButton(child, 2, true, 3, 4);
  pmhost::InjectButton(child, 2, false, 3, 4);
  pmhost::ProcessPendingMessages();
  // The place is converted on the way up: (3, 4) in the child at (50, 10) becomes (53, 14).
  EXPECT_EQ(MessageLog::Instance().Take({WM_CONTEXTMENU}),
            (std::vector<Received>{{top, WM_CONTEXTMENU, MPFROM2SHORT(53, 14), 0}}));
}

}  // namespace
