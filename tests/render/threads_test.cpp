// Drawing from the update thread while the windows' own thread paints them: the clock's bitmap
// is drawn on one thread and copied on the other, and the gauges are drawn through WinGetPS
// while WM_PAINT redraws them in full. And the clock shown by the thread that draws it while the
// windows' thread is held where it handles nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "drawer_fixture.h"
#include "pm/testing_hooks.h"

namespace rendertest {
namespace {

// The panel's paint as the lifecycle does it: a full redraw under the gauge lock.
MRESULT PaintingPanelProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    std::lock_guard guard(GaugeLock);
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RedrawMask = REDRAW_ALL;
    DrawGauges(hps);
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class RenderThreadsTest : public DrawerTest {
 protected:
  void SetUp() override {
    DrawerTest::SetUp();
    LayOutFixed();
    SetFigures();
    WinSubclassWindow(panel_, PaintingPanelProc);
    CreateClockWindow(drawer_);
    PrepareClockFont();
    WinSetWindowPos(ClockWindow, NULLHANDLE, CLOCK_AT.x, CLOCK_AT.y, 0, 0, SWP_MOVE | SWP_SHOW);
    Settings.flags = SHOW_CLOCK | SHOW_SECONDS;
  }

  // Runs `work` on a second thread while this thread, the windows' owner, handles their paints.
  template <class Work>
  void WhilePainting(Work work) {
    std::atomic<bool> done{false};
    std::thread updater([&] {
      work();
      done = true;
    });
    while (!done) {
      WinInvalidateRect(panel_, nullptr, FALSE);
      pmhost::ProcessPendingMessages();
      std::this_thread::yield();
    }
    updater.join();
    pmhost::ProcessPendingMessages();
  }
};

TEST_F(RenderThreadsTest, ClockDrawnOnTheUpdateThreadShowsInTheWindow) {
  WhilePainting([] {
    for (int i = 0; i < 200; ++i) {
      DATETIME now;
      now.hours = 12;
      now.minutes = static_cast<UCHAR>(i / 60);
      now.seconds = static_cast<UCHAR>(i % 60);
      DrawClockAt(now);
    }
  });
  // 3:19: lamps 0..8 and the tens 9 (10 s) lit at the last second, 19.
  EXPECT_EQ(LitSquares, 0x03FF);
  EXPECT_EQ(pmhost::ReadPel(ClockWindow, 2, 59), RED);
  EXPECT_EQ(pmhost::ReadPel(ClockWindow, 58, 53), DARK_RED);
}

TEST_F(RenderThreadsTest, GaugesDrawnOnTheUpdateThreadBesidePaints) {
  WhilePainting([this] {
    for (int i = 0; i < 200; ++i) {
      std::lock_guard guard(GaugeLock);
      CpuScale = i % 11;
      const HPS hps = WinGetPS(panel_);
      RedrawMask = REDRAW_CPU_BARS | REDRAW_CPU_TEXT;
      DrawGauges(hps);
      WinReleasePS(hps);
    }
  });
  // The last cycle lit 199 % 11 = 1 bar.
  const RECTL& lowest = PanelLayout.CpuBars[0].bar;
  const RECTL& second = PanelLayout.CpuBars[1].bar;
  EXPECT_EQ(Pel(lowest.xLeft, lowest.yBottom), DARK_RED);
  EXPECT_EQ(Pel(second.xLeft, second.yBottom), PALE_GRAY);
}

// The drawer and the clock window owned by a thread of their own, which shows them, paints them
// once, and is then held where it handles no message at all until it is let go; then it tears
// them down.
class HeldWindowsThread {
 public:
  HeldWindowsThread() : thread_([this] { Run(); }) {}
  ~HeldWindowsThread() {
    release_.set_value();
    thread_.join();
  }

  // False when the windows were not made within the deadline.
  bool WaitUntilHeld() {
    return made_.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  }

 private:
  void Run() {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    const HWND drawer =
        WinCreateWindow(HWND_DESKTOP, "RenderTestWindow", "", WS_VISIBLE, 0, 0, DRAWER_WIDTH,
                        DRAWER_HEIGHT, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    CreateClockWindow(drawer);
    PrepareClockFont();
    WinSetWindowPos(ClockWindow, NULLHANDLE, CLOCK_AT.x, CLOCK_AT.y, 0, 0, SWP_MOVE | SWP_SHOW);
    pmhost::ProcessPendingMessages();
    std::future<void> released = release_.get_future();
    made_.set_value();
    released.wait_for(std::chrono::seconds(60));
    DestroyClockBitmap();
    WinDestroyWindow(drawer);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  std::promise<void> made_;
  std::promise<void> release_;
  std::thread thread_;
};

class HeldOwnerTest : public DrawerTest {};

// No message, no paint and no wake of the windows' thread is needed for the clock's change of
// each second to reach the screen: the thread that draws it copies it there.
TEST_F(HeldOwnerTest, TheDrawingThreadShowsTheClockWhileTheWindowsThreadIsHeld) {
  Settings.flags = SHOW_CLOCK | SHOW_SECONDS;
  HeldWindowsThread owner;
  ASSERT_TRUE(owner.WaitUntilHeld());
  ASSERT_EQ(pmhost::ReadPel(ClockWindow, 2, 59), PALE_GRAY) << "the picture before any drawing";

  const struct {
    int seconds;
    long firstLamp;  // square 0, the units' first
    long tensLamp;   // square 9, the tens' first
  } steps[] = {
      {9, DARK_RED, DARK_RED},  // a new minute: the whole clock, every lamp out
      {9, RED, DARK_RED},       // 9 s: the units' lamps light
      {10, DARK_RED, RED},      // 10 s: they go out and the first tens' lamp lights
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.seconds);
    DATETIME now{};
    now.hours = 12;
    now.minutes = 7;
    now.seconds = static_cast<UCHAR>(step.seconds);
    DrawClockAt(now);
    EXPECT_EQ(pmhost::ReadPel(ClockWindow, 2, 59), step.firstLamp);
    EXPECT_EQ(pmhost::ReadPel(ClockWindow, 58, 59), step.tensLamp);
  }
}

}  // namespace
}  // namespace rendertest
