// One handle space: a handle of one kind, carried through a message parameter where its type is
// lost, is refused where another kind is expected, exactly like a stale handle; a refused call
// leaves its error for WinGetLastError on the calling thread only.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kernel/doscalls.h"
#include "pm_fixture.h"

namespace {

using HandlesTest = PmTest;

TEST_F(HandlesTest, AHandleOfOneKindIsRefusedWhereAnotherIsExpected) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 20, 20);
  HWND gone = Make(top, 0, 0, 5, 5);
  WinDestroyWindow(gone);
  HPS hps = WinGetPS(top);
  HMQ hmq = WinQueryWindowQueue(top);
  HAB hab = WinQueryAnchorBlock(top);
  ASSERT_TRUE(hps && hmq && hab);

  struct Case {
    const char* name;
    MPARAM handle;
    bool isWindow, isSpace;
  };
  const Case cases[] = {
      {"a window", MPFROMHWND(top), true, false},
      {"a destroyed window", MPFROMHWND(gone), false, false},
      {"a presentation space", MPFROMHWND(hps), false, true},
      {"a message queue", MPFROMHWND(hmq), false, false},
      {"an anchor block", MPFROMHWND(hab), false, false},
  };
  for (const Case& c : cases) {
    WinGetLastError(NULLHANDLE);  // a call that succeeds leaves the last error as it was
    SWP swp;
    EXPECT_EQ(WinQueryWindowPos(HWNDFROMMP(c.handle), &swp), c.isWindow ? TRUE : FALSE) << c.name;
    EXPECT_EQ(WinGetLastError(NULLHANDLE), c.isWindow ? PMERR_OK : PMERR_INVALID_HWND) << c.name;
    EXPECT_EQ(GpiSetColor(HPS{ULONGFROMMP(c.handle)}, CLR_RED), c.isSpace ? TRUE : FALSE) << c.name;
    EXPECT_EQ(WinGetLastError(NULLHANDLE), c.isSpace ? PMERR_OK : PMERR_INVALID_HPS) << c.name;
    char name[64];
    EXPECT_EQ(DosQueryModuleName(HMODULE{ULONGFROMMP(c.handle)}, sizeof name, name),
              ERROR_INVALID_HANDLE)
        << c.name;
  }
  WinReleasePS(hps);
}

TEST_F(HandlesTest, TheLastErrorBelongsToTheThreadAndIsClearedByAsking) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 20, 20);
  WinDestroyWindow(top);
  WinGetLastError(NULLHANDLE);
  EXPECT_FALSE(WinSetWindowText(top, "x"));
  std::thread other([] { EXPECT_EQ(WinGetLastError(NULLHANDLE), PMERR_OK); });
  other.join();
  EXPECT_EQ(WinGetLastError(NULLHANDLE), PMERR_INVALID_HWND);
  EXPECT_EQ(WinGetLastError(NULLHANDLE), PMERR_OK);

  HWND live = Make(HWND_DESKTOP, 0, 0, 20, 20);
  EXPECT_FALSE(WinSetWindowULong(live, 12345, 1));
  EXPECT_EQ(WinGetLastError(NULLHANDLE), PMERR_INVALID_PARAMETER);
}

}  // namespace

namespace {

// PMSHELL_TRACE is read once per process, so the traced call runs in a fresh one.
TEST(TraceTest, ACallOnABadHandleIsTracedWhenItsAreaIsAsked) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("PMSHELL_TRACE", "gpi,pm", 1);
        WinSetWindowText(HWND{0x10000123}, "x");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "pmshell\\[pm\\]: WinSetWindowText: no window 0x10000123");
  EXPECT_EXIT(
      {
        setenv("PMSHELL_TRACE", "gpi", 1);
        WinSetWindowText(HWND{0x10000123}, "x");
        std::fprintf(stderr, "nothing else");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^nothing else$");
}

}  // namespace
