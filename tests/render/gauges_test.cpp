// The gauge panel's pels: pies and their angles, the swap drive's warning colour, the load bar,
// the frame, the alignment of the values, and partial redraws that touch only what changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "drawer_fixture.h"

namespace rendertest {
namespace {

class GaugesTest : public DrawerTest {
 protected:
  void SetUp() override {
    DrawerTest::SetUp();
    LayOutFixed();
    SetFigures();
  }

  // The colours at 45, 135, 225 and 315 degrees clockwise from 12 o'clock, 9 pels out on both
  // axes (well inside the radius of 18).
  struct Quadrants {
    long upperRight, lowerRight, lowerLeft, upperLeft;
  };
  Quadrants QuadrantsOf(int row) const {
    const POINTL c = Place(row).pieCentre;
    return {Pel(c, 9, 9), Pel(c, 9, -9), Pel(c, -9, -9), Pel(c, -9, 9)};
  }

  // Where the layout put drive row `row`.
  static const DriveColumnPlace& Place(int row) { return PanelLayout.DrivePlaces[row]; }

  int CountNot(const RECTL& area, long colour) const {
    int count = 0;
    for (LONG x = area.xLeft; x < area.xRight; ++x) {
      for (LONG y = area.yBottom; y < area.yTop; ++y) count += Pel(x, y) != colour;
    }
    return count;
  }

  // Leftmost and rightmost x of pels in `area` that are not pale gray; {-1, -1} when none.
  std::pair<LONG, LONG> InkSpan(const RECTL& area) const {
    LONG left = -1, right = -1;
    for (LONG x = area.xLeft; x < area.xRight; ++x) {
      for (LONG y = area.yBottom; y < area.yTop; ++y) {
        if (Pel(x, y) == PALE_GRAY) continue;
        if (left < 0) left = x;
        right = x;
      }
    }
    return {left, right};
  }
};

TEST_F(GaugesTest, PlainPieShowsTheUsedAngleClockwiseFromTwelve) {
  const struct {
    LONG usedAngle;
    Quadrants expected;
  } cases[] = {
      {0, {PALE_GRAY, PALE_GRAY, PALE_GRAY, PALE_GRAY}},
      {90, {DARK_CYAN, PALE_GRAY, PALE_GRAY, PALE_GRAY}},
      {180, {DARK_CYAN, DARK_CYAN, PALE_GRAY, PALE_GRAY}},
      {360, {DARK_CYAN, DARK_CYAN, DARK_CYAN, DARK_CYAN}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.usedAngle);
    FillPanel(CLR_BLACK);
    rows_[0].usedAngle = c.usedAngle;
    Draw(1u << rows_[0].driveNumber);
    const Quadrants q = QuadrantsOf(0);
    EXPECT_EQ(q.upperRight, c.expected.upperRight);
    EXPECT_EQ(q.lowerRight, c.expected.lowerRight);
    EXPECT_EQ(q.lowerLeft, c.expected.lowerLeft);
    EXPECT_EQ(q.upperLeft, c.expected.upperLeft);
    // The erase sector clears the free part out to 20 pels, over what an earlier picture left.
    if (c.usedAngle < 270) {
      EXPECT_EQ(Pel(Place(0).pieCentre, -19, 0), PALE_GRAY);
    }
  }
}

TEST_F(GaugesTest, FullPieHasAWhiteEdgeUpAndLeft) {
  rows_[0].usedAngle = 360;
  Draw(REDRAW_ALL);
  const POINTL c = Place(0).pieCentre;
  // The highlight circle lies one pel up and left of the disc: its top and left edges show.
  bool whiteAbove = false, whiteLeft = false;
  for (LONG d = 17; d <= 20; ++d) {
    whiteAbove |= Pel(c.x - 1, c.y + d) == WHITE;
    whiteLeft |= Pel(c.x - d, c.y + 1) == WHITE;
  }
  EXPECT_TRUE(whiteAbove);
  EXPECT_TRUE(whiteLeft);
  // Down and right the coloured disc covers it.
  for (LONG d = 17; d <= 20; ++d) {
    EXPECT_NE(Pel(c.x, c.y - d), WHITE) << d;
    EXPECT_NE(Pel(c.x + d, c.y), WHITE) << d;
  }
}

TEST_F(GaugesTest, SwapPieWarnsWhenTheSwapFileCanHardlyGrow) {
  // Used 90 degrees, swap file 90: used sector upper right, swap file lower right, then the
  // room to grow (V degrees) and the reserve up to 12 o'clock.
  SwapDriveNumber = rows_[1].driveNumber;
  rows_[1].usedAngle = 90;
  SwapFileAngle = 90;
  const struct {
    LONG availAngle;
    long usedColour;
  } cases[] = {{-2, RED}, {0, RED}, {4, RED}, {5, DARK_CYAN}, {60, DARK_CYAN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.availAngle);
    SwapAvailAngle = c.availAngle;
    Draw(1u << rows_[1].driveNumber);
    const Quadrants q = QuadrantsOf(1);
    EXPECT_EQ(q.upperRight, c.usedColour);
    EXPECT_EQ(q.lowerRight, CYAN);
    EXPECT_EQ(q.upperLeft, DARK_GRAY);
    EXPECT_EQ(q.lowerLeft, c.availAngle >= 45 ? PALE_GRAY : DARK_GRAY);
  }
  // The plain drive beside it is not a swap pie.
  rows_[0].usedAngle = 90;
  Draw(1u << rows_[0].driveNumber);
  EXPECT_EQ(QuadrantsOf(0).upperRight, DARK_CYAN);
}

TEST_F(GaugesTest, CpuBarsLightFromTheBottom) {
  const struct {
    LONG scale;
    LONG lit;
    long litColour;
  } cases[] = {{-1, 0, 0}, {0, 0, 0}, {5, 5, DARK_RED}, {6, 6, RED}, {10, 10, RED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    CpuScale = c.scale;
    Draw(REDRAW_CPU_BARS);
    for (int i = 0; i < CPU_BAR_COUNT; ++i) {
      const RECTL& bar = PanelLayout.CpuBars[i].bar;
      const long expected = i < c.lit ? c.litColour : PALE_GRAY;
      EXPECT_EQ(Pel(bar.xLeft, bar.yBottom), expected) << "bar " << i;
      EXPECT_EQ(Pel(bar.xRight - 1, bar.yTop - 1), expected) << "bar " << i;
    }
  }
}

// Paints the panel black, draws with a mask, and checks that nothing outside the areas that the
// mask names was touched and that each named area was drawn.
TEST_F(GaugesTest, PartialRedrawTouchesOnlyTheFlaggedAreas) {
  CpuScale = 3;
  auto item = [](int i) { return PanelLayout.MetricPlaces[i].eraseRect; };
  auto drive = [this](int i) {
    const POINTL c = Place(i).pieCentre;
    return std::vector<RECTL>{Place(i).eraseRect, {c.x - 21, c.y - 21, c.x + 22, c.y + 22}};
  };
  std::vector<RECTL> bars;
  for (const CpuBar& bar : PanelLayout.CpuBars) bars.push_back(bar.bar);

  const struct {
    const char* name;
    ULONG mask;
    std::vector<RECTL> areas;
  } cases[] = {
      {"nothing", 0, {}},
      {"bars", REDRAW_CPU_BARS, bars},
      {"cpu text", REDRAW_CPU_TEXT, {item(3)}},
      {"mem and drive d", REDRAW_MEM | (1u << 4), {item(0), drive(1)[0], drive(1)[1]}},
      {"drive without a row", 1u << 7, {}},
      {"sfs and ass", REDRAW_SFS | REDRAW_ASS, {item(1), item(2)}},
  };
  const LONG width = PanelLayout.PanelRect.xRight + 1;
  const LONG height = PanelLayout.PanelRect.yTop + 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillPanel(CLR_BLACK);
    Draw(c.mask);
    auto inside = [&](LONG x, LONG y) {
      return std::any_of(c.areas.begin(), c.areas.end(), [&](const RECTL& r) {
        return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
      });
    };
    int touchedOutside = 0;
    for (LONG x = 0; x < width; ++x) {
      for (LONG y = 0; y < height; ++y) {
        if (!inside(x, y) && Pel(x, y) != BLACK) ++touchedOutside;
      }
    }
    EXPECT_EQ(touchedOutside, 0);
    for (const RECTL& r : c.areas) {
      EXPECT_GT(CountNot(r, BLACK), 0) << r.xLeft << "," << r.yBottom;
    }
  }
}

TEST_F(GaugesTest, AllBitsButAFullRedrawLeaveFrameAndLabelsAlone) {
  FillPanel(CLR_BLACK);
  Draw(0x1FFFFFFF);
  const LONG top = PanelLayout.PanelRect.yTop;
  EXPECT_EQ(Pel(10, top), BLACK);
  EXPECT_EQ(Pel(10, 0), BLACK);
  // Label column between the drives and the values: untouched.
  EXPECT_EQ(CountNot({PanelLayout.LabelX, 0, PanelLayout.ValueLeft, top + 1}, BLACK), 0);
  EXPECT_EQ(QuadrantsOf(0).upperRight, DARK_CYAN);
}

TEST_F(GaugesTest, FullRedrawPaintsFrameAndEveryColumn) {
  const struct {
    LONG screenHeight;
    bool bottomEdge;
  } cases[] = {{1024, true}, {768, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screenHeight);
    LayOutFixed(c.screenHeight);
    FillPanel(CLR_BLACK);
    Draw(REDRAW_ALL);
    const LONG xR = PanelLayout.PanelRect.xRight;
    const LONG yT = PanelLayout.PanelRect.yTop;
    EXPECT_EQ(Pel(5, yT), DARK_GRAY);
    EXPECT_EQ(Pel(xR, yT), DARK_GRAY);
    EXPECT_EQ(Pel(5, yT - 1), WHITE);
    EXPECT_EQ(Pel(5, 0), c.bottomEdge ? WHITE : PALE_GRAY);
    EXPECT_EQ(Pel(5, 1), c.bottomEdge ? DARK_GRAY : PALE_GRAY);
    // The column right of PanelRect gets the background too.
    EXPECT_EQ(Pel(xR, yT / 2), PALE_GRAY);
    // Outline of a bar: its left and top edge.
    const CpuBar& bar = PanelLayout.CpuBars[4];
    EXPECT_EQ(Pel(bar.outlineStart.x, bar.outlineStart.y + 1), DARK_GRAY);
    EXPECT_EQ(Pel(bar.outline[1].x, bar.outline[1].y), DARK_GRAY);
    // Labels and drive names are drawn in their columns.
    EXPECT_NE(InkSpan({PanelLayout.LabelX, PanelLayout.RowMemY, PanelLayout.ValueLeft,
                       PanelLayout.RowMemY + 8})
                  .first,
              -1);
    EXPECT_NE(InkSpan({4, PanelLayout.RowMemY, 40, PanelLayout.RowMemY + 8}).first, -1);
  }
}

TEST_F(GaugesTest, ValuesEndAtTheValueColumnsRightEdge) {
  const RECTL area = PanelLayout.MetricPlaces[0].eraseRect;
  SetText(MetricItems[0].text, &MetricItems[0].textLength, "1.0");
  Draw(REDRAW_MEM);
  const auto shortSpan = InkSpan(area);
  SetText(MetricItems[0].text, &MetricItems[0].textLength, "4194.3");
  Draw(REDRAW_MEM);
  const auto longSpan = InkSpan(area);

  const LONG end = PanelLayout.ValueRight - 2;
  EXPECT_LE(shortSpan.second, end);
  EXPECT_GE(shortSpan.second, end - 3);
  EXPECT_EQ(longSpan.second, shortSpan.second);
  EXPECT_LT(longSpan.first, shortSpan.first);
}

TEST_F(GaugesTest, DriveTextIsLeftAlignedInItsColumn) {
  Draw(1u << rows_[1].driveNumber);
  const auto span = InkSpan(Place(1).eraseRect);
  EXPECT_GE(span.first, Place(1).textPos.x);
  EXPECT_LE(span.first, Place(1).textPos.x + 2);
}

// The layout from the real panel font: the font is set on the window first, and the screen
// height decides between the tall and the low panel.
TEST_F(DrawerTest, ComputePanelLayoutMeasuresThePanelFont) {
  const struct {
    LONG screenHeight;
    LONG panelHeight;
  } cases[] = {{768, 64}, {769, 68}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screenHeight);
    pmhost::SetHeadlessScreenHeight(c.screenHeight);
    ComputePanelLayout(panel_);
    pmhost::SetHeadlessScreenHeight(0);

    char font[16] = {};
    EXPECT_EQ(WinQueryPresParam(panel_, PP_FONTNAMESIZE, sizeof font, font), 7u);
    EXPECT_STREQ(font, "8.Helv");
    const PanelLayoutData& l = PanelLayout;
    EXPECT_EQ(l.PanelHeight, c.panelHeight);
    // "88888.8" and "MMM" at 8 points take a few dozen pels, not nothing.
    EXPECT_GE(l.ColumnWidth, 37);
    EXPECT_LT(l.ColumnWidth, 60);
    EXPECT_EQ(l.LabelX, 4 + 2 * (l.ColumnWidth + 4));
    EXPECT_GT(l.ValueLeft, l.LabelX + 10);
    EXPECT_LT(l.ValueLeft, l.LabelX + 40);
    EXPECT_EQ(l.PanelRect, (RECTL{0, 0, l.ValueLeft + l.ColumnWidth + 4 + 17, c.panelHeight - 1}));
  }
}

}  // namespace
}  // namespace rendertest
