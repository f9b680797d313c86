#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "canvas.h"

namespace {

using gpitest::Canvas;

struct RectCase {
  const char* name;
  RECTL rect;
};

TEST(FillRect, CoversLeftAndBottomEdgesButNotRightAndTop) {
  const RectCase cases[] = {
      {"ordinary", {2, 3, 6, 7}},    {"one pel", {4, 4, 5, 5}},  {"at the origin", {0, 0, 3, 2}},
      {"empty width", {5, 2, 5, 8}}, {"inverted", {6, 6, 2, 2}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(10, 10);
    ASSERT_TRUE(GpiFillRectIndex(canvas.hps(), &c.rect, CLR_RED));
    for (LONG y = 0; y < 10; ++y) {
      for (LONG x = 0; x < 10; ++x) {
        const bool inside =
            x >= c.rect.xLeft && x < c.rect.xRight && y >= c.rect.yBottom && y < c.rect.yTop;
        EXPECT_EQ(canvas.Pel(x, y), inside ? gpitest::kRed : gpitest::kPaleGray)
            << "pel " << x << "," << y << "\n"
            << canvas.Picture(10, 10);
      }
    }
  }
}

TEST(FillRect, LeavesTheCurrentColourAlone) {
  Canvas canvas(4, 4);
  GpiSetColor(canvas.hps(), CLR_DARKGRAY);
  RECTL all{0, 0, 4, 4};
  GpiFillRectIndex(canvas.hps(), &all, CLR_WHITE);
  EXPECT_EQ(GpiQueryColor(canvas.hps()), CLR_DARKGRAY);
}

// A window whose area runs off its surface and is cut into an L by a sibling above it: a fill of
// more than all of it writes and marks only the L.
TEST(FillRect, WritesOnlyWhatTheWindowMayDrawInto) {
  Canvas canvas(12, 10, 4, 2, {RECTL{4, 2, 12, 5}, RECTL{4, 5, 7, 10}});
  const RECTL past{-10, -10, 50, 50};
  ASSERT_TRUE(GpiFillRectIndex(canvas.hps(), &past, CLR_DARKCYAN));
  for (LONG y = 0; y < 10; ++y) {
    for (LONG x = 0; x < 12; ++x) {
      const bool inL = x >= 4 && y >= 2 && (y < 5 || x < 7);
      EXPECT_EQ(canvas.SurfacePel(x, y), inL ? gpitest::kDarkCyan : gpitest::kPaleGray)
          << x << "," << y;
    }
  }
  EXPECT_EQ(canvas.surface()->dirty, (RECTL{4, 2, 12, 10}));
}

// Spaces made one after another on the same window, as a window gets a new one for every paint,
// each draw within their own visible area and from a clean state, whatever the last one did.
TEST(WindowSpace, EachNewSpaceOnAWindowClipsToItsOwnArea) {
  pmhost::Surface* surface = pmhost::CreateSurface(20, 10);
  struct Step {
    std::vector<RECTL> visible;
    uint32_t colour;
    LONG colourIndex;
  } steps[] = {
      {{RECTL{2, 0, 20, 10}}, gpitest::kRed, CLR_RED},
      {{RECTL{2, 0, 10, 10}}, gpitest::kDarkCyan, CLR_DARKCYAN},  // a sibling now covers the right
      {{RECTL{2, 0, 20, 10}}, gpitest::kWhite, CLR_WHITE},
  };
  std::vector<uint32_t> expected(20 * 10, gpitest::kPaleGray);
  for (const Step& step : steps) {
    pmhost::PsTarget target;
    target.surface = surface;
    target.originX = 2;
    target.visible = step.visible;
    HPS hps = pmhost::CreateWindowPS(target);
    // A path filled with the even-odd rule, then a line: both need the space's own clip.
    const POINTL box[] = {{0, 0}, {30, 0}, {30, 10}, {0, 10}};
    GpiSetColor(hps, step.colourIndex);
    GpiBeginPath(hps, 1);
    GpiMove(hps, &box[0]);
    GpiPolyLine(hps, 3, &box[1]);
    GpiEndPath(hps);
    GpiFillPath(hps, 1, 0);
    pmhost::DestroyWindowPS(hps);
    for (const RECTL& r : step.visible)
      for (LONG y = r.yBottom; y < r.yTop; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x) expected[y * 20 + x] = step.colour;
    cairo_surface_flush(surface->image);
    const unsigned char* data = cairo_image_surface_get_data(surface->image);
    const int stride = cairo_image_surface_get_stride(surface->image);
    for (LONG y = 0; y < 10; ++y)
      for (LONG x = 0; x < 20; ++x)
        ASSERT_EQ(reinterpret_cast<const uint32_t*>(data + (9 - y) * stride)[x] & 0xFFFFFF,
                  expected[y * 20 + x])
            << x << "," << y;
  }
  pmhost::DestroySurface(surface);
}

// A fill between the steps of a path leaves the path to be filled afterwards.
TEST(FillRect, LeavesAPathBeingBuilt) {
  Canvas canvas(10, 10);
  const POINTL corners[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  GpiBeginPath(canvas.hps(), 1);
  GpiMove(canvas.hps(), &corners[0]);
  GpiPolyLine(canvas.hps(), 3, &corners[1]);
  const RECTL corner{0, 0, 1, 1};
  GpiFillRectIndex(canvas.hps(), &corner, CLR_WHITE);
  GpiEndPath(canvas.hps());
  GpiSetColor(canvas.hps(), CLR_RED);
  GpiFillPath(canvas.hps(), 1, 0);
  EXPECT_EQ(canvas.Pel(0, 0), gpitest::kWhite);
  EXPECT_EQ(canvas.Pel(5, 5), gpitest::kRed) << canvas.Picture(10, 10);
}

TEST(Colors, DefaultTableValues) {
  const std::pair<LONG, ULONG> cases[] = {
      {CLR_DEFAULT, 0x000000}, {CLR_WHITE, 0xFFFFFF},    {CLR_BLACK, 0x000000},
      {CLR_RED, 0xFF0000},     {CLR_CYAN, 0x00FFFF},     {CLR_DARKGRAY, 0x808080},
      {CLR_DARKRED, 0x800000}, {CLR_DARKCYAN, 0x008080}, {CLR_PALEGRAY, 0xCCCCCC},
      {1234, 0x000000},
  };
  for (auto [index, rgb] : cases) EXPECT_EQ(GpiColorToRgb(index), rgb) << "index " << index;
}

// The pels a line or polyline sets, as a predicate over window pels.
struct LineCase {
  const char* name;
  POINTL start;
  std::vector<POINTL> points;
  std::function<bool(LONG, LONG)> covered;
};

TEST(Lines, CoverBothEndPointsAndNothingBeyond) {
  const LineCase cases[] = {
      {"horizontal", {1, 2}, {{8, 2}}, [](LONG x, LONG y) { return y == 2 && x >= 1 && x <= 8; }},
      {"horizontal leftward",
       {8, 5},
       {{0, 5}},
       [](LONG x, LONG y) { return y == 5 && x >= 0 && x <= 8; }},
      {"vertical", {3, 1}, {{3, 9}}, [](LONG x, LONG y) { return x == 3 && y >= 1 && y <= 9; }},
      {"single pel", {4, 4}, {{4, 4}}, [](LONG x, LONG y) { return x == 4 && y == 4; }},
      {"diagonal", {1, 1}, {{6, 6}}, [](LONG x, LONG y) { return x == y && x >= 1 && x <= 6; }},
      // A CPU bar outline: the left and the top edge of a 16 x 4 bar.
      {"polyline",
       {2, 1},
       {{2, 5}, {18, 5}},
       [](LONG x, LONG y) {
         return (x == 2 && y >= 1 && y <= 5) || (y == 5 && x >= 2 && x <= 18);
       }},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(20, 10);
    GpiSetColor(canvas.hps(), CLR_BLACK);
    GpiMove(canvas.hps(), &c.start);
    if (c.points.size() == 1) {
      EXPECT_EQ(GpiLine(canvas.hps(), &c.points[0]), GPI_OK);
    } else {
      EXPECT_EQ(GpiPolyLine(canvas.hps(), LONG(c.points.size()), c.points.data()), GPI_OK);
    }
    for (LONG y = 0; y < 10; ++y)
      for (LONG x = 0; x < 20; ++x)
        ASSERT_EQ(canvas.Pel(x, y) == 0x000000, c.covered(x, y)) << "pel " << x << "," << y << "\n"
                                                                 << canvas.Picture(20, 10);
    POINTL position;
    GpiQueryCurrentPosition(canvas.hps(), &position);
    EXPECT_EQ(position, c.points.back());
  }
}

TEST(Lines, PanelEdgeLinesStackWithoutOverlap) {
  // The panel's top edge: dark gray on the top row, white on the row below it.
  Canvas canvas(12, 6);
  HPS hps = canvas.hps();
  POINTL p{0, 5};
  GpiSetColor(hps, CLR_DARKGRAY);
  GpiMove(hps, &p);
  p = {11, 5};
  GpiLine(hps, &p);
  p = {11, 4};
  GpiMove(hps, &p);
  GpiSetColor(hps, CLR_WHITE);
  p = {0, 4};
  GpiLine(hps, &p);
  for (LONG x = 0; x < 12; ++x) {
    EXPECT_EQ(canvas.Pel(x, 5), 0x808080u) << x;
    EXPECT_EQ(canvas.Pel(x, 4), gpitest::kWhite) << x;
    EXPECT_EQ(canvas.Pel(x, 3), gpitest::kPaleGray) << x;
  }
}

TEST(WindowSpace, DrawsAtItsOriginClippedToItsVisibleAreaAndMarksDirt) {
  // The window is 20 x 20, but a sibling above covers its right half.
  Canvas canvas(40, 30, 10, 5, {RECTL{10, 5, 20, 25}});
  RECTL whole{0, 0, 20, 20};
  GpiFillRectIndex(canvas.hps(), &whole, CLR_RED);
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 40; ++x)
      EXPECT_EQ(canvas.SurfacePel(x, y),
                (x >= 10 && x < 20 && y >= 5 && y < 25) ? gpitest::kRed : gpitest::kPaleGray)
          << x << "," << y;
  EXPECT_EQ(canvas.surface()->dirty, (RECTL{10, 5, 20, 25}));
}

}  // namespace
