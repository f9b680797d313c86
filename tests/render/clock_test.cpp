// The clock picture: the seconds lamps and their partial updates, the minute tick, the engraved
// time and date texts, the copy to the clock window, and a clock that is switched off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drawer_fixture.h"
#include "pm/testing_hooks.h"

namespace rendertest {
namespace {

DATETIME At(int hours, int minutes, int seconds, int day = 16, int month = 12, int year = 2026) {
  DATETIME t;
  t.hours = static_cast<UCHAR>(hours);
  t.minutes = static_cast<UCHAR>(minutes);
  t.seconds = static_cast<UCHAR>(seconds);
  t.day = static_cast<UCHAR>(day);
  t.month = static_cast<UCHAR>(month);
  t.year = static_cast<USHORT>(year);
  return t;
}

using Picture = std::vector<BYTE>;

class ClockTest : public DrawerTest {
 protected:
  void SetUp() override {
    DrawerTest::SetUp();
    CreateClockWindow(drawer_);
    PrepareClockFont();
    WinSetWindowPos(ClockWindow, NULLHANDLE, CLOCK_AT.x, CLOCK_AT.y, 0, 0, SWP_MOVE | SWP_SHOW);
    Settings.flags = SHOW_CLOCK | SHOW_SECONDS;
  }

  static Picture Bitmap() {
    Picture pixels(CLOCK_PIXELS_SIZE);
    GpiQueryBitmapBits(ClockMemoryPS, 0, CLOCK_SIZE, pixels.data(), &ClockBitmapHeader);
    return pixels;
  }
  static long PelOf(const Picture& p, LONG x, LONG y) {
    const BYTE* bgr = &p[(y * CLOCK_SIZE + x) * 3];
    return (long{bgr[2]} << 16) | (long{bgr[1]} << 8) | bgr[0];
  }
  static long BitmapPel(LONG x, LONG y) { return PelOf(Bitmap(), x, y); }
  static void FillBitmap(BYTE value) {
    const Picture pixels(CLOCK_PIXELS_SIZE, value);
    GpiSetBitmapBits(ClockMemoryPS, 0, CLOCK_SIZE, pixels.data(), &ClockBitmapHeader);
  }
  static long ScreenPel(LONG x, LONG y) { return pmhost::ReadPel(ClockWindow, x, y); }
  // Pels of the clock window that differ from the bitmap.
  static int PelsUnlikeTheBitmap() {
    const Picture p = Bitmap();
    int different = 0;
    for (LONG y = 0; y < CLOCK_SIZE; ++y) {
      for (LONG x = 0; x < CLOCK_SIZE; ++x) different += ScreenPel(x, y) != PelOf(p, x, y);
    }
    return different;
  }

  static RECTL Inner(int square) {
    const RECTL& r = SecondsSquares[square];
    return {r.xLeft + 1, r.yBottom + 1, r.xRight, r.yTop};
  }
  static bool InAnyInner(LONG x, LONG y, USHORT squares) {
    for (int i = 0; i < SECONDS_SQUARE_COUNT; ++i) {
      const RECTL r = Inner(i);
      if ((squares & (1u << i)) && x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop)
        return true;
    }
    return false;
  }
};

TEST_F(ClockTest, LampsCountUnitsAlongTheTopAndTensDownTheSide) {
  const struct {
    int seconds;
    USHORT lit;
  } cases[] = {
      {0, 0},       {9, 0x01FF},  // squares 0..8
      {10, 0x0200},               // square 9 alone
      {34, 0x0E0F},               // 0..3 and 9..11
      {59, 0x3FFF},               // all 14
  };
  int minute = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // A new minute redraws everything with every lamp out; the next call lights them.
    DrawClockAt(At(12, ++minute, c.seconds));
    EXPECT_EQ(LitSquares, 0);
    DrawClockAt(At(12, minute, c.seconds));
    EXPECT_EQ(LitSquares, c.lit);
    const Picture p = Bitmap();
    for (int i = 0; i < SECONDS_SQUARE_COUNT; ++i) {
      const RECTL& r = SecondsSquares[i];
      const long expected = (c.lit & (1u << i)) ? RED : DARK_RED;
      EXPECT_EQ(PelOf(p, r.xLeft + 1, r.yBottom + 1), expected) << "square " << i;
      EXPECT_EQ(PelOf(p, r.xRight - 1, r.yTop - 1), expected) << "square " << i;
      // Sunk into the face: dark gray above and left, white below and right.
      EXPECT_EQ(PelOf(p, r.xLeft, r.yTop), DARK_GRAY) << "square " << i;
      EXPECT_EQ(PelOf(p, r.xLeft, r.yBottom + 1), DARK_GRAY) << "square " << i;
      EXPECT_EQ(PelOf(p, r.xRight, r.yBottom), WHITE) << "square " << i;
      EXPECT_EQ(PelOf(p, r.xRight, r.yTop - 1), WHITE) << "square " << i;
    }
  }
}

TEST_F(ClockTest, FromNineToTenOnlyTheTenChangedLampsAreRepainted) {
  DrawClockAt(At(12, 7, 9));
  DrawClockAt(At(12, 7, 9));
  const Picture before = Bitmap();
  DrawClockAt(At(12, 7, 10));
  const Picture after = Bitmap();

  const USHORT changed = 0x03FF;  // squares 0..9
  int outside = 0;
  for (LONG y = 0; y < CLOCK_SIZE; ++y) {
    for (LONG x = 0; x < CLOCK_SIZE; ++x) {
      if (!InAnyInner(x, y, changed) && PelOf(before, x, y) != PelOf(after, x, y)) ++outside;
    }
  }
  EXPECT_EQ(outside, 0);
  for (int i = 0; i <= 9; ++i) {
    const RECTL r = Inner(i);
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
      for (LONG x = r.xLeft; x < r.xRight; ++x) {
        EXPECT_EQ(PelOf(after, x, y), i == 9 ? RED : DARK_RED) << i << ": " << x << "," << y;
      }
    }
  }
}

TEST_F(ClockTest, NewMinuteRedrawsAllAndLowersTheRequest) {
  DrawClockAt(At(12, 7, 30));
  EXPECT_EQ(LastMinuteSeen, 7);
  EXPECT_EQ(RepaintAllPending, 0u);
  DrawClockAt(At(12, 7, 31));
  ASSERT_NE(LitSquares, 0);

  // A request from elsewhere (a settings change) also redraws everything.
  RepaintAllPending = 1;
  DrawClockAt(At(12, 7, 32));
  EXPECT_EQ(RepaintAllPending, 0u);
  EXPECT_EQ(LitSquares, 0);
  EXPECT_EQ(BitmapPel(2, 59), DARK_RED);

  DrawClockAt(At(12, 8, 0));
  EXPECT_EQ(LastMinuteSeen, 8);
  EXPECT_EQ(RepaintAllPending, 0u);
}

TEST_F(ClockTest, WithoutSecondsTheLampsAreNotDrawn) {
  Settings.flags = SHOW_CLOCK;
  DrawClockAt(At(12, 7, 30));
  DrawClockAt(At(12, 7, 31));
  for (const RECTL& r : SecondsSquares) {
    EXPECT_EQ(BitmapPel(r.xLeft + 1, r.yBottom + 1), PALE_GRAY);
    EXPECT_EQ(BitmapPel(r.xLeft, r.yTop), PALE_GRAY);
  }
}

TEST_F(ClockTest, TimeEndsAtTheRightEdgeAndDateSitsAboveIt) {
  EXPECT_EQ(TimePos.y, 1);
  EXPECT_EQ(TimeHighlightPos, (POINTL{TimePos.x - 1, 2}));
  EXPECT_EQ(TimeShadowPos, (POINTL{TimePos.x + 1, 0}));
  EXPECT_EQ(DatePos, (POINTL{1, 22}));
  EXPECT_EQ(DateHighlightPos, (POINTL{0, 23}));
  EXPECT_EQ(DateShadowPos, (POINTL{2, 21}));

  DrawClockAt(At(18, 38, 0));
  // The black shadow of the last digit reaches the bitmap's right edge.
  const Picture p = Bitmap();
  LONG rightmost = -1;
  for (LONG x = 0; x < CLOCK_SIZE; ++x) {
    for (LONG y = 0; y < 20; ++y) {
      if (PelOf(p, x, y) == BLACK) rightmost = x;
    }
  }
  EXPECT_GE(rightmost, 60);
  EXPECT_LE(rightmost, 63);
}

TEST_F(ClockTest, ClockWindowShowsTheBitmap) {
  DrawClockAt(At(12, 7, 30));
  // The window is updated at once, without waiting for the message loop.
  DrawClockAt(At(12, 7, 31));
  EXPECT_EQ(PelsUnlikeTheBitmap(), 0);
  EXPECT_EQ(ScreenPel(2, 59), RED);
}

// The window's own paint copies the bitmap whenever the window shows again: at a new place, or
// hidden and shown (the drawer closed and opened). The pels spoiled first stand for whatever the
// screen held there.
TEST_F(ClockTest, AMovedOrReshownWindowIsPaintedFromTheBitmap) {
  const struct {
    const char* name;
    void (*change)();
  } cases[] = {
      {"moved",
       [] {
         WinSetWindowPos(ClockWindow, NULLHANDLE, CLOCK_AT.x + 70, CLOCK_AT.y, 0, 0, SWP_MOVE);
       }},
      {"hidden and shown",
       [] {
         WinShowWindow(ClockWindow, FALSE);
         WinShowWindow(ClockWindow, TRUE);
       }},
  };
  DrawClockAt(At(12, 7, 30));
  DrawClockAt(At(12, 7, 31));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pmhost::ProcessPendingMessages();
    const HPS hps = WinGetPS(ClockWindow);
    const RECTL all{0, 0, CLOCK_SIZE, CLOCK_SIZE};
    WinFillRect(hps, &all, CLR_BLACK);
    WinReleasePS(hps);
    ASSERT_EQ(ScreenPel(2, 59), BLACK);

    c.change();
    pmhost::ProcessPendingMessages();
    EXPECT_EQ(PelsUnlikeTheBitmap(), 0);
    EXPECT_EQ(ScreenPel(2, 59), RED);
  }
}

// Off, or with a mail notice showing: no drawing into the bitmap and no repaint of the window,
// while the minute tick still raises the full-redraw request for the gauges.
TEST_F(ClockTest, ClockOffOrMailNoticeLeavesBitmapAndWindowAlone) {
  const struct {
    const char* name;
    ULONG flags;
    ULONG mailNotice;
  } cases[] = {
      {"clock off", 0, 0},
      {"clock off, seconds on", SHOW_SECONDS, 0},
      {"mail notice", SHOW_CLOCK | SHOW_SECONDS, 1},
  };
  int minute = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings.flags = SHOW_CLOCK | SHOW_SECONDS;
    MailNoticeActive = 0;
    DrawClockAt(At(12, ++minute, 30));
    pmhost::ProcessPendingMessages();
    ASSERT_EQ(ScreenPel(30, 45), PALE_GRAY);

    Settings.flags = c.flags;
    MailNoticeActive = c.mailNotice;
    FillBitmap(0x00);
    DrawClockAt(At(12, ++minute, 31));
    DrawClockAt(At(12, minute, 32));
    pmhost::ProcessPendingMessages();

    EXPECT_EQ(LastMinuteSeen, minute);
    EXPECT_EQ(RepaintAllPending, 1u);
    const Picture p = Bitmap();
    EXPECT_EQ(std::count(p.begin(), p.end(), 0), static_cast<long>(p.size()));
    EXPECT_EQ(ScreenPel(30, 45), PALE_GRAY);
    EXPECT_EQ(ScreenPel(2, 59), DARK_RED);
  }
  MailNoticeActive = 0;
}

// A detach releases the bitmap and its spaces; the next attach makes them again around the same
// pixel buffer, which starts pale gray whatever the mail animation left in it.
TEST_F(ClockTest, BitmapIsMadeAgainAroundTheSamePixels) {
  EXPECT_EQ(WinQueryWindowUShortId(ClockWindow), CLOCK_WINDOW_ID);
  EXPECT_EQ(WinQueryWindow(ClockWindow, QW_PARENT), drawer_);
  SWP pos;
  WinQueryWindowPos(ClockWindow, &pos);
  EXPECT_EQ(pos.cx, 64);
  EXPECT_EQ(pos.cy, 64);

  const BITMAPINFOHEADER2& h = ClockBitmapHeader;
  EXPECT_EQ(h.cbFix, 64u);
  EXPECT_EQ(h.cx, 64u);
  EXPECT_EQ(h.cy, 64u);
  EXPECT_EQ(h.cPlanes, 1);
  EXPECT_EQ(h.cBitCount, 24);
  EXPECT_EQ(h.cbImage, 12288u);
  EXPECT_EQ(h.ulIdentifier, 42u);
  LONG caps[2] = {};
  DevQueryCaps(ClockMemoryDC, CAPS_HORIZONTAL_RESOLUTION, 2, caps);
  EXPECT_EQ(h.cxResolution, static_cast<ULONG>(caps[0]));
  EXPECT_EQ(h.cyResolution, static_cast<ULONG>(caps[1]));

  DrawClockAt(At(12, 7, 30));
  BYTE* const pixels = ClockPixels;
  pixels[0] = 0x00;  // as a frame of the mail animation would
  DestroyClockBitmap();
  EXPECT_FALSE(ClockMemoryPS);
  WinDestroyWindow(ClockWindow);

  CreateClockWindow(drawer_);
  EXPECT_EQ(ClockPixels, pixels);
  const Picture p = Bitmap();
  EXPECT_EQ(std::count(p.begin(), p.end(), 0xCC), static_cast<long>(p.size()));
  EXPECT_EQ(std::count(pixels, pixels + CLOCK_PIXELS_SIZE, 0xCC), long{CLOCK_PIXELS_SIZE});
}

class ClockTextTest : public ClockTest {
 protected:
  void SetUp() override {
    ClockTest::SetUp();
    journal_ = std::filesystem::temp_directory_path() /
               ("render-clock-journal-" + std::to_string(::getpid()));
    std::filesystem::remove(journal_);
    ::setenv("PMSHELL_JOURNAL", journal_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("PMSHELL_JOURNAL");
    std::filesystem::remove(journal_);
    ClockTest::TearDown();
  }
  std::string TakeJournal() {
    std::ifstream in(journal_);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(journal_);
    return text.str();
  }
  static std::string Engraved(POINTL hi, POINTL lo, POINTL at, const std::string& text) {
    auto line = [&](POINTL p, int colour) {
      return "text memory " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
             std::to_string(colour) + " \"" + text + "\"\n";
    };
    return line(hi, CLR_WHITE) + line(lo, CLR_BLACK) + line(at, CLR_PALEGRAY);
  }

  std::filesystem::path journal_;
};

TEST_F(ClockTextTest, TimeAndDateAreEngravedWithTwoDigitFields) {
  const struct {
    DATETIME now;
    const char* time;
    const char* date;
  } cases[] = {
      {At(0, 0, 0, 1, 1, 2027), "00:00", "01-01-27"},
      {At(23, 59, 59, 31, 12, 2099), "23:59", "31-12-99"},
      {At(7, 5, 0, 28, 2, 2100), "07:05", "28-02-00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    RepaintAllPending = 1;
    DrawClockAt(c.now);
    EXPECT_EQ(TakeJournal(), Engraved(TimeHighlightPos, TimeShadowPos, TimePos, c.time) +
                                 Engraved(DateHighlightPos, DateShadowPos, DatePos, c.date));
  }
}

TEST_F(ClockTextTest, SecondsAloneDrawNoText) {
  DrawClockAt(At(12, 7, 30));
  TakeJournal();
  DrawClockAt(At(12, 7, 31));
  EXPECT_EQ(TakeJournal(), "");
}

}  // namespace
}  // namespace rendertest
