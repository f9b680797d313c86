// What a window procedure hears, in order, for the window manager's operations.
#include <cstdlib>
#include <cstring>

#include "pm/testing_hooks.h"
#include "pm_fixture.h"

namespace {

using WindowMessagesTest = PmTest;

TEST_F(WindowMessagesTest, CreationSizingShowingAndPaintingSendTheExpectedMessages) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 100, 80);
  // With no size and no WS_VISIBLE, this child hears only WM_CREATE: there is no size to announce
  // and nothing to paint.
  HWND child = Make(top, 10, 10, 0, 0, 42, 0);
  pmhost::ProcessPendingMessages();
  // WM_SIZE has the old size in mp1 and the new one in mp2, so a first sizing starts from 0. A
  // window created visible gets no WM_SHOW. The paint comes last, after both windows exist.
  EXPECT_EQ(MessageLog::Instance().Take(), (std::vector<Received>{
                                               {top, WM_CREATE, 0, 0},
                                               {top, WM_SIZE, 0, MPFROM2SHORT(100, 80)},
                                               {child, WM_CREATE, 0, 0},
                                               {top, WM_PAINT, 0, 0},
                                           }));

  // Sized, moved and shown in one call, the hidden child hears all three, then paints.
  WinSetWindowPos(child, HWND_TOP, 20, 6, 30, 40, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(MessageLog::Instance().Take(),
            (std::vector<Received>{
                {child, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(30, 40)},
                {child, WM_MOVE, 0, 0},
                {child, WM_SHOW, TRUE, 0},
                {child, WM_PAINT, 0, 0},
            }));

  // Moving to where it already is changes nothing and sends nothing.
  WinSetWindowPos(child, HWND_TOP, 20, 6, 30, 40, SWP_SIZE | SWP_MOVE);
  pmhost::ProcessPendingMessages();
  EXPECT_TRUE(MessageLog::Instance().Take().empty());

  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(child, &swp));
  // Position and size are still those of the combined call.
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{20, 6, 30, 40}));
  // When querying, SWP_SHOW reports that the window is visible.
  EXPECT_EQ(swp.fl & SWP_SHOW, SWP_SHOW);
}

TEST_F(WindowMessagesTest, InvalidatingWithOrWithoutChildrenPaintsOnlyWhatWasAsked) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 100, 80);
  HWND child = Make(top, 10, 10, 20, 20, 1);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();

  struct Case {
    BOOL includeChildren;
    std::vector<Received> paints;
  } cases[] = {
      {FALSE, {{top, WM_PAINT, 0, 0}}},
      {TRUE, {{top, WM_PAINT, 0, 0}, {child, WM_PAINT, 0, 0}}},
  };
  for (const Case& c : cases) {
    WinInvalidateRect(top, nullptr, c.includeChildren);
    // Take empties the log after each round, so the second case does not see the first one's
    // paint.
    WinUpdateWindow(top);  // on the owner thread, the paints happen now, parents first
    EXPECT_EQ(MessageLog::Instance().Take({WM_PAINT}), c.paints) << c.includeChildren;
  }

  // An area that misses the child leaves it alone even with children included.
  RECTL corner{60, 60, 70, 70};
  // The corner covers 60 to 69 both ways and the child 10 to 29, so they share no pel.
  WinInvalidateRect(top, &corner, TRUE);
  WinUpdateWindow(top);
  EXPECT_EQ(MessageLog::Instance().Take({WM_PAINT}), (std::vector<Received>{{top, WM_PAINT}}));
}

// The order is depth first: a is followed by its own child a1 before b is reached, although b was
// created later and so lies above a.
TEST_F(WindowMessagesTest, DestroySendsDestroyToTheWindowThenEachChildAndInvalidatesHandles) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 100, 80);
  HWND a = Make(top, 0, 0, 10, 10, 1);
  HWND a1 = Make(a, 0, 0, 5, 5, 11);
  HWND b = Make(top, 20, 0, 10, 10, 2);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();

  ASSERT_TRUE(WinDestroyWindow(top));
  // The window is already gone, so TearDown has nothing left to destroy for it.
  made_.clear();
  EXPECT_EQ(MessageLog::Instance().Take(), (std::vector<Received>{
                                               {top, WM_DESTROY, 0, 0},
                                               {a, WM_DESTROY, 0, 0},
                                               {a1, WM_DESTROY, 0, 0},
                                               {b, WM_DESTROY, 0, 0},
                                           }));

  // Every call on a destroyed window fails quietly, and a new window never takes its handle.
  HWND again = Make(HWND_DESKTOP, 0, 0, 10, 10);
  // All four handles are tried, because the three descendants were destroyed through their parent
  // and not by a call of their own.
  for (HWND gone : {top, a, a1, b}) {
    EXPECT_NE(gone, again);
    RECTL r{0, 0, 5, 5};
    SWP swp;
    // Starts out non-empty, so that the empty string found below proves the failed query wrote a
    // terminator.
    char text[8] = "x";
    EXPECT_FALSE(WinIsWindow(NULLHANDLE, gone));
    EXPECT_FALSE(WinDestroyWindow(gone));
    // A failed send returns 0, which a procedure could also answer; the log check after the loop
    // shows that no procedure ran.
    EXPECT_EQ(WinSendMsg(gone, WM_USER, 1, 2), 0u);
    EXPECT_FALSE(WinPostMsg(gone, WM_USER, 1, 2));
    EXPECT_FALSE(WinSetWindowPos(gone, HWND_TOP, 1, 1, 1, 1, SWP_SIZE | SWP_MOVE | SWP_SHOW));
    EXPECT_FALSE(WinQueryWindowPos(gone, &swp));
    EXPECT_FALSE(WinInvalidateRect(gone, &r, TRUE));
    EXPECT_FALSE(WinUpdateWindow(gone));
    EXPECT_FALSE(WinGetPS(gone));
    EXPECT_FALSE(WinBeginPaint(gone, NULLHANDLE, &r));
    EXPECT_FALSE(WinQueryWindow(gone, QW_PARENT));
    EXPECT_FALSE(WinWindowFromID(gone, 1));
    EXPECT_FALSE(WinSetWindowText(gone, "y"));
    EXPECT_EQ(WinQueryWindowText(gone, sizeof text, text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(WinSetPresParam(gone, PP_FONTNAMESIZE, 7, "8.Helv"));
    EXPECT_EQ(WinSubclassWindow(gone, RecordingProc), nullptr);
    EXPECT_FALSE(WinQueryAnchorBlock(gone));
    EXPECT_EQ(pmhost::ReadPel(gone, 0, 0), -1);
  }
  pmhost::ProcessPendingMessages();
  // Catches a WM_USER that was sent or posted to a dead handle and still reached a recording
  // window, the new one included.
  EXPECT_TRUE(MessageLog::Instance().Take({WM_USER}).empty());
}

// Answers WM_USER with mp1 + 1, which tells it apart from the 0 that the static control gives.
MRESULT CountingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) return mp1 + 1;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(WindowMessagesTest, SubclassingReplacesTheProcedureAndReturnsThePreviousOne) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 50, 50);
  HWND child = WinCreateWindow(top, WC_STATIC, "", WS_VISIBLE, 0, 0, 10, 10, top, HWND_TOP, 42,
                               nullptr, nullptr);
  EXPECT_EQ(WinSendMsg(child, WM_USER, 5, 0), 0u);
  PFNWP previous = WinSubclassWindow(child, CountingProc);
  EXPECT_NE(previous, nullptr);
  // The same message that got 0 before now gets 5 + 1 = 6, so the new procedure is the one being
  // called.
  EXPECT_EQ(WinSendMsg(child, WM_USER, 5, 0), 6u);
  // Puts the first procedure back, so the control is later destroyed under its own procedure. The
  // return value is again the one replaced.
  EXPECT_EQ(WinSubclassWindow(child, previous), CountingProc);
}

TEST_F(WindowMessagesTest, TreeQueries) {
  HWND top = Make(HWND_DESKTOP, 100, 200, 300, 100, 7);
  // Both children fill the same rectangle and are placed at HWND_TOP, so the one made later ends
  // up above. The z-order queries below rest on this creation order.
  HWND low = Make(top, 0, 0, 10, 10, 42);
  HWND high = Make(top, 0, 0, 10, 10, 43);
  EXPECT_EQ(WinQueryWindow(low, QW_PARENT), top);
  EXPECT_EQ(WinQueryWindow(top, QW_PARENT), HWND_DESKTOP);
  EXPECT_EQ(WinWindowFromID(top, 42), low);
  EXPECT_EQ(WinWindowFromID(top, 43), high);
  EXPECT_FALSE(WinWindowFromID(top, 44));
  // Top-level windows are children of the desktop, so their ids can be looked up there too.
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 7), top);
  EXPECT_EQ(WinQueryWindow(top, QW_TOP), high);
  EXPECT_EQ(WinQueryWindow(top, QW_BOTTOM), low);
  // QW_NEXT steps downwards in the z-order, from the upper sibling to the one beneath it.
  EXPECT_EQ(WinQueryWindow(high, QW_NEXT), low);
  EXPECT_EQ(WinQueryWindowUShortId(high), 43u);
  EXPECT_TRUE(WinQueryAnchorBlock(high));

  char text[32];
  WinSetWindowText(top, "the system Lumaris");
  // The length returned leaves out the terminator: 3 + 1 + 6 + 1 + 7 = 18.
  EXPECT_EQ(WinQueryWindowText(top, sizeof text, text), 18);
  EXPECT_STREQ(text, "the system Lumaris");
  EXPECT_EQ(WinQueryWindowText(top, 4, text), 3);  // cut to the buffer, always terminated
  EXPECT_STREQ(text, "the");
}

TEST_F(WindowMessagesTest, PresentationParametersAreKeptAndAnnounced) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 50, 50);
  MessageLog::Instance().Take();
  // The length of 7 counts the terminator: six characters of "8.Helv" plus one. The query below
  // returns the same 7, unlike a window text query, which leaves the terminator out.
  ASSERT_TRUE(WinSetPresParam(top, PP_FONTNAMESIZE, 7, "8.Helv"));
  EXPECT_EQ(MessageLog::Instance().Take({WM_PRESPARAMCHANGED}),
            (std::vector<Received>{{top, WM_PRESPARAMCHANGED, PP_FONTNAMESIZE, 0}}));
  char font[16] = {};
  EXPECT_EQ(WinQueryPresParam(top, PP_FONTNAMESIZE, sizeof font, font), 7u);
  EXPECT_STREQ(font, "8.Helv");
  // Nothing was stored under this id, and a missing parameter yields length 0.
  EXPECT_EQ(WinQueryPresParam(top, 99, sizeof font, font), 0u);
}

TEST_F(WindowMessagesTest, TheClassNameIsTheRegisteredOneCutToTheBuffer) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 10, 10);
  char name[32] = "junk";
  EXPECT_EQ(WinQueryClassName(top, sizeof name, name), LONG(std::strlen(kRecordingClass)));
  EXPECT_STREQ(name, kRecordingClass);
  // A buffer of 5 leaves room for 4 characters and the terminator, and the count returned is that
  // of the cut name.
  EXPECT_EQ(WinQueryClassName(top, 5, name), 4);
  EXPECT_STREQ(name, "Test");
  // The handle stays in made_, so TearDown destroys it a second time; that call simply fails.
  WinDestroyWindow(top);
  EXPECT_EQ(WinQueryClassName(top, sizeof name, name), 0);
  // The buffer still held "Test" from the call before, so the failed query must have cleared it.
  EXPECT_STREQ(name, "");
  EXPECT_EQ(WinGetLastError(WinInitialize(0)), PMERR_INVALID_HWND);
}

TEST_F(WindowMessagesTest, ScreenHeightIsTheDisplays) {
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 1080);  // the headless screen
  // Changes the height only; the width read below stays at 1920.
  pmhost::SetHeadlessScreenHeight(768);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1920);
  // A height of 0 brings back the default of 1080. The setting outlasts the test, so leaving 768
  // in place would change what later tests see.
  pmhost::SetHeadlessScreenHeight(0);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 1080);
}

}  // namespace
