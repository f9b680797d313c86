// The clock picture: the engraved time and date, and the seconds lamps, drawn into the clock's
// off-screen bitmap once a second and copied to the clock window by the thread that drew them.
#include <cstdio>

#include "gpi/gpi.h"
#include "kernel/doscalls.h"
#include "pm/win.h"
#include "render/clock_state.h"
#include "render/render.h"
#include "settings/settings.h"

namespace {

constexpr LONG CLOCK_FONT_ID = 1;
// Squares 0..8 count the units of the seconds, squares 9..13 the tens.
constexpr int FIRST_TENS_SQUARE = 9;

// The engraved look: a white edge up and left, a black edge down and right, and the letters
// themselves in the face's own colour.
void DrawEngraved(HPS hps, POINTL highlight, POINTL shadow, POINTL at, LONG count,
                  const char* text) {
  GpiSetColor(hps, CLR_WHITE);
  GpiCharStringAt(hps, &highlight, count, text);
  GpiSetColor(hps, CLR_BLACK);
  GpiCharStringAt(hps, &shadow, count, text);
  GpiSetColor(hps, CLR_PALEGRAY);
  GpiCharStringAt(hps, &at, count, text);
}

// An unlit lamp sunk into the face: dark red, lit from the bottom right.
void DrawUnlitLamp(HPS hps, const RECTL& r) {
  WinFillRect(hps, &r, CLR_DARKRED);
  const POINTL bottomLeft{r.xLeft, r.yBottom};
  const POINTL bottomRight{r.xRight, r.yBottom};
  const POINTL topRight{r.xRight, r.yTop};
  const POINTL topLeft{r.xLeft, r.yTop};
  GpiSetColor(hps, CLR_WHITE);
  GpiMove(hps, &bottomLeft);
  GpiLine(hps, &bottomRight);
  GpiLine(hps, &topRight);
  GpiSetColor(hps, CLR_DARKGRAY);
  GpiLine(hps, &topLeft);
  GpiLine(hps, &bottomLeft);
}

void DrawWholeClock(HPS hps, const DATETIME& now, bool showSeconds) {
  if (ClockPixels != nullptr) {
    GpiSetBitmapBits(hps, 0, CLOCK_SIZE, ClockPixels, &ClockBitmapHeader);
  }

  // Room for any byte the reading may hold; the picture shows the first 5 and 8 characters.
  char time[16];
  char date[16];
  std::snprintf(time, sizeof time, "%02d:%02d", now.hours, now.minutes);
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", now.day, now.month, now.year % 100);

  GpiCreateLogFont(hps, nullptr, CLOCK_FONT_ID, &ClockFont);
  GpiSetCharSet(hps, CLOCK_FONT_ID);
  GpiSetCharBox(hps, &TimeCharBox);
  DrawEngraved(hps, TimeHighlightPos, TimeShadowPos, TimePos, 5, time);
  GpiSetCharBox(hps, &DateCharBox);
  DrawEngraved(hps, DateHighlightPos, DateShadowPos, DatePos, 8, date);
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, CLOCK_FONT_ID);

  if (showSeconds) {
    for (const RECTL& square : SecondsSquares) DrawUnlitLamp(hps, square);
    LitSquares = 0;
  }
}

USHORT LitSquaresAt(int seconds) {
  const int tens = seconds / 10;
  const int units = seconds % 10;
  const unsigned unitBits = (1u << units) - 1;
  const unsigned tensBits = ((1u << tens) - 1) << FIRST_TENS_SQUARE;
  return static_cast<USHORT>(unitBits | tensBits);
}

// Only the lamps that went on or off are refilled; their borders stay as drawn. False when none
// did.
bool UpdateLamps(HPS hps, int seconds) {
  const USHORT lit = LitSquaresAt(seconds);
  const USHORT changed = lit ^ LitSquares;
  for (int i = 0; i < SECONDS_SQUARE_COUNT; ++i) {
    if (!(changed & (1u << i))) continue;
    const RECTL& r = SecondsSquares[i];
    const RECTL inner{r.xLeft + 1, r.yBottom + 1, r.xRight, r.yTop};
    WinFillRect(hps, &inner, (lit & (1u << i)) ? CLR_RED : CLR_DARKRED);
  }
  LitSquares = lit;
  return changed != 0;
}

}  // namespace

bool IsNewClockMinute(const DATETIME& now) {
  return now.minutes != LastMinuteSeen;
}

void DrawClockAt(const DATETIME& now) {
  // The minute tick serves the whole module, whether the clock shows or not.
  if (IsNewClockMinute(now)) {
    LastMinuteSeen = now.minutes;
    RepaintAllPending.store(1, std::memory_order_relaxed);
  }

  // The request is taken before the flags are read: a settings page changes the flags first and
  // then asks for the redraw, so a request seen here comes with the flags it was made for, and
  // one made after this point waits for the next cycle instead of being lost.
  const bool repaintAll = RepaintAllPending.exchange(0, std::memory_order_acq_rel) != 0;
  const ULONG flags = Settings.flags.load(std::memory_order_acquire);
  // While a mail notice shows, the animation owns the bitmap.
  if (!(flags & SHOW_CLOCK) || (ClockMail.noticeShowing && ClockMail.noticeShowing())) {
    if (repaintAll) RepaintAllPending.store(1, std::memory_order_relaxed);
    return;
  }

  const bool showSeconds = (flags & SHOW_SECONDS) != 0;
  bool drawn = false;
  if (repaintAll) {
    DrawWholeClock(ClockMemoryPS, now, showSeconds);
    drawn = true;
  } else if (showSeconds) {
    drawn = UpdateLamps(ClockMemoryPS, now.seconds);
  }
  // Shown from here rather than by the window's own thread, so that no other thread wakes for
  // the clock each second; the window's paint copies the same bitmap when it is shown, moved or
  // uncovered, so a bitmap that did not change needs no copy.
  if (drawn) CopyClockBitmapToWindow();
}

void DrawClock() {
  DATETIME now;
  DosGetDateTime(&now);
  DrawClockAt(now);
}
