#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "canvas.h"

namespace {

using gpitest::Canvas;

constexpr ARCPARAMS kPieArcs{-1, 1, 0, 0};
constexpr FIXED kPieRadius = MAKEFIXED(18, 0);
constexpr FIXED kEraseRadius = MAKEFIXED(20, 0);

// A filled sector as the gauges draw one: from `from` degrees clockwise from 12 o'clock,
// sweeping `sweep` degrees.
void FillSector(HPS hps, POINTL centre, LONG from, LONG sweep, FIXED radius, LONG color) {
  GpiSetColor(hps, color);
  GpiMove(hps, &centre);
  GpiBeginPath(hps, 1);
  GpiPartialArc(hps, &centre, radius, MAKEFIXED((from + 90) % 360, 0), MAKEFIXED(sweep, 0));
  GpiLine(hps, &centre);
  GpiEndPath(hps);
  GpiFillPath(hps, 1, FPATH_ALTERNATE);
}

void OutlineSector(HPS hps, POINTL centre, LONG from, LONG sweep, FIXED radius, LONG color) {
  GpiSetColor(hps, color);
  GpiMove(hps, &centre);
  GpiPartialArc(hps, &centre, radius, MAKEFIXED((from + 90) % 360, 0), MAKEFIXED(sweep, 0));
  GpiLine(hps, &centre);
}

// Distance of a pel's centre from a centre point at a pel corner.
double Distance(LONG x, LONG y, POINTL c) {
  return std::hypot(x + 0.5 - c.x, y + 0.5 - c.y);
}

constexpr POINTL kCentre{22, 24};

struct SectorCase {
  const char* name;
  LONG from, sweep;
  // Which pels, by their offset from the centre, the sector holds.
  std::function<bool(LONG dx, LONG dy)> holds;
};

TEST(Sectors, FillExactlyThePelsOfTheirAngleAndRadius) {
  const SectorCase cases[] = {
      {"12 to 3 o'clock", 0, 90, [](LONG dx, LONG dy) { return dx >= 0 && dy >= 0; }},
      {"3 to 6 o'clock", 90, 90, [](LONG dx, LONG dy) { return dx >= 0 && dy < 0; }},
      {"6 to 9 o'clock", 180, 90, [](LONG dx, LONG dy) { return dx < 0 && dy < 0; }},
      {"9 to 12 o'clock", 270, 90, [](LONG dx, LONG dy) { return dx < 0 && dy >= 0; }},
      {"right half", 0, 180, [](LONG dx, LONG) { return dx >= 0; }},
      {"all but the first quarter", 90, 270,
       [](LONG dx, LONG dy) { return !(dx >= 0 && dy >= 0); }},
      {"full disc", 0, 360, [](LONG, LONG) { return true; }},
      {"zero sweep", 45, 0, [](LONG, LONG) { return false; }},
  };
  for (const SectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(46, 48);
    GpiSetArcParams(canvas.hps(), &kPieArcs);
    FillSector(canvas.hps(), kCentre, c.from, c.sweep, kPieRadius, CLR_DARKCYAN);
    for (LONG y = 0; y < 48; ++y) {
      for (LONG x = 0; x < 46; ++x) {
        const double d = Distance(x, y, kCentre);
        if (std::fabs(d - 18.0) < 0.05) continue;  // on the rim: either way is right
        const bool expected = d < 18.0 && c.holds(x - kCentre.x, y - kCentre.y);
        ASSERT_EQ(canvas.Pel(x, y) == gpitest::kDarkCyan, expected)
            << "pel " << x << "," << y << "\n"
            << canvas.Picture(46, 48);
      }
    }
  }
}

TEST(Sectors, PlainPieWithAQuarterUsed) {
  // Erase sector, white highlight outline, used sector, on a background that shows any pel the
  // erase sector missed.
  Canvas canvas(46, 48);
  HPS hps = canvas.hps();
  RECTL all{0, 0, 46, 48};
  GpiFillRectIndex(hps, &all, CLR_BLACK);
  GpiSetArcParams(hps, &kPieArcs);
  const POINTL highlight{kCentre.x - 1, kCentre.y + 1};
  FillSector(hps, kCentre, 90, 270, kEraseRadius, CLR_PALEGRAY);
  OutlineSector(hps, highlight, 0, 90, kPieRadius, CLR_WHITE);
  FillSector(hps, kCentre, 0, 90, kPieRadius, CLR_DARKCYAN);

  for (LONG y = 0; y < 48; ++y) {
    for (LONG x = 0; x < 46; ++x) {
      const LONG dx = x - kCentre.x, dy = y - kCentre.y;
      const double d = Distance(x, y, kCentre);
      const uint32_t pel = canvas.Pel(x, y);
      if (d < 17.5 && dx >= 0 && dy >= 0) {
        EXPECT_EQ(pel, gpitest::kDarkCyan) << x << "," << y;
      } else if (d < 19.5 && dy < 0) {
        EXPECT_EQ(pel, gpitest::kPaleGray) << x << "," << y;  // the free part, erased
      } else if (d < 19.5 && dx < -1) {
        EXPECT_EQ(pel, gpitest::kPaleGray) << x << "," << y;
      }
    }
  }
  // The highlight stays visible one pel left of the coloured quarter.
  for (LONG y = kCentre.y + 1; y < kCentre.y + 18; ++y)
    EXPECT_EQ(canvas.Pel(kCentre.x - 1, y), gpitest::kWhite) << "row " << y;
}

TEST(Arcs, DrawTheLineToTheirStartAndEndWhereTheArcEnds) {
  Canvas canvas(46, 48);
  HPS hps = canvas.hps();
  GpiSetArcParams(hps, &kPieArcs);
  GpiSetColor(hps, CLR_RED);
  GpiMove(hps, &kCentre);
  EXPECT_EQ(GpiPartialArc(hps, &kCentre, kPieRadius, MAKEFIXED(90, 0), MAKEFIXED(90, 0)), GPI_OK);
  // The line from the centre up to 12 o'clock, where the arc starts.
  for (LONG y = kCentre.y; y <= kCentre.y + 17; ++y)
    EXPECT_EQ(canvas.Pel(kCentre.x, y), gpitest::kRed) << "row " << y;
  POINTL end;
  GpiQueryCurrentPosition(hps, &end);
  EXPECT_EQ(end, (POINTL{kCentre.x + 18, kCentre.y}));  // 3 o'clock
  EXPECT_EQ(canvas.Pel(kCentre.x - 5, kCentre.y + 5), gpitest::kPaleGray);
}

TEST(Paths, AlternateFillLeavesTheInnerSquareOpen) {
  Canvas canvas(12, 12);
  HPS hps = canvas.hps();
  auto square = [&](LONG l, LONG b, LONG r, LONG t) {
    POINTL p{l, b};
    GpiMove(hps, &p);
    const POINTL corners[] = {{r, b}, {r, t}, {l, t}, {l, b}};
    GpiPolyLine(hps, 4, corners);
  };
  GpiSetColor(hps, CLR_RED);
  ASSERT_TRUE(GpiBeginPath(hps, 1));
  square(1, 1, 11, 11);
  square(4, 4, 8, 8);
  ASSERT_TRUE(GpiEndPath(hps));
  ASSERT_EQ(GpiFillPath(hps, 1, FPATH_ALTERNATE), GPI_OK);
  for (LONG y = 0; y < 12; ++y) {
    for (LONG x = 0; x < 12; ++x) {
      const bool outer = x >= 1 && x < 11 && y >= 1 && y < 11;
      const bool inner = x >= 4 && x < 8 && y >= 4 && y < 8;
      EXPECT_EQ(canvas.Pel(x, y) == gpitest::kRed, outer && !inner) << x << "," << y << "\n"
                                                                    << canvas.Picture(12, 12);
    }
  }
  // The fill used the path up; lines drawn inside it were not stroked.
  EXPECT_EQ(GpiFillPath(hps, 1, FPATH_ALTERNATE), GPI_ERROR);
}

TEST(Paths, MisusedBracketsFail) {
  Canvas canvas(4, 4);
  HPS hps = canvas.hps();
  EXPECT_FALSE(GpiEndPath(hps));
  EXPECT_EQ(GpiFillPath(hps, 1, FPATH_ALTERNATE), GPI_ERROR);
  ASSERT_TRUE(GpiBeginPath(hps, 1));
  EXPECT_FALSE(GpiBeginPath(hps, 1));
  EXPECT_EQ(GpiFillPath(hps, 1, FPATH_ALTERNATE), GPI_ERROR);  // still open
}

}  // namespace
