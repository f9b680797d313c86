// The panel geometry from given font widths: the arithmetic that decides where every gauge goes.
#include <gtest/gtest.h>

#include "metrics/metrics.h"
#include "render/render.h"

namespace {

// Checks LayOutPanel by reading the global PanelLayout after each call. The fixture resets the
// render and metrics state, then SetDrives points the global DriveTable at the fixture's own rows.
// The number of drives moves everything to the right of the drive columns, so a test that wants a
// count other than two has to set it before it calls LayOutPanel.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRenderForTest();
    ResetMetricsForTest();
    SetDrives(2);
  }
  void TearDown() override {
    // The table points into this fixture's rows_, so the global has to let go of it before the
    // fixture is destroyed.
    DriveTable = nullptr;
    DriveCount = 0;
  }
  void SetDrives(LONG count) {
    // No drives means a null table, not a pointer to unused rows. rows_ holds four entries, so
    // count must not exceed 4.
    DriveTable = count > 0 ? rows_ : nullptr;
    DriveCount = count;
  }

  DriveEntry rows_[4];
};

TEST_F(LayoutTest, TwoDrivesOnATallScreen) {
  LayOutPanel(30, 20, 1024);
  const PanelLayoutData& l = PanelLayout;
  const DriveColumnPlace* columns = l.DrivePlaces;

  EXPECT_EQ(l.ColumnWidth, 37);
  EXPECT_EQ(columns[0].textPos, (POINTL{4, 4}));
  // A column's step is its width of 37 plus a gap of 4, so the second starts at 4 + 41 = 45.
  EXPECT_EQ(columns[1].textPos, (POINTL{45, 4}));
  EXPECT_EQ(columns[0].pieCentre, (POINTL{22, 34}));
  EXPECT_EQ(columns[1].pieCentre, (POINTL{63, 34}));
  EXPECT_EQ(columns[1].highlightCentre, (POINTL{62, 35}));
  EXPECT_EQ(columns[1].eraseRect, (RECTL{45, 3, 84, 20}));
  EXPECT_EQ(l.LabelX, 86);
  EXPECT_EQ(l.ValueLeft, 107);
  // The value area is 41 wide, 107 + 41 = 148, and 17 more give the panel's right edge of 165.
  EXPECT_EQ(l.ValueRight, 148);
  EXPECT_EQ(l.PanelRect, (RECTL{0, 0, 165, 67}));

  // Bars fill x 149..164; the lowest starts on the CPU row, the highest ends at y 62.
  EXPECT_EQ(l.CpuBars[0].bar, (RECTL{149, 4, 165, 8}));
  EXPECT_EQ(l.CpuBars[0].outlineStart, (POINTL{148, 4}));
  EXPECT_EQ(l.CpuBars[0].outline[0], (POINTL{148, 8}));
  EXPECT_EQ(l.CpuBars[0].outline[1], (POINTL{164, 8}));
  EXPECT_EQ(l.CpuBars[9].bar, (RECTL{149, 58, 165, 62}));

  const struct {
    POINTL textPos;
    RECTL eraseRect;
  } items[4] = {
      {{108, 49}, {107, 48, 145, 66}},  // MEM
      {{108, 34}, {107, 33, 145, 49}},  // SFS
      {{108, 19}, {107, 18, 145, 34}},  // ASS
      {{108, 4}, {107, 3, 145, 19}},    // CPU
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l.MetricPlaces[i].textPos, items[i].textPos);
    EXPECT_EQ(l.MetricPlaces[i].eraseRect, items[i].eraseRect);
  }
}

TEST_F(LayoutTest, ColumnWidthNeverBelow37) {
  // The width is that of the digits plus 3 with a floor of 37: 34 gives exactly 37, and 35 is the
  // first to pass it.
  const struct {
    LONG digitsWidth;
    LONG columnWidth;
  } cases[] = {{0, 37}, {30, 37}, {34, 37}, {35, 38}, {50, 53}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digitsWidth);
    LayOutPanel(c.digitsWidth, 20, 1024);
    EXPECT_EQ(PanelLayout.ColumnWidth, c.columnWidth);
    EXPECT_EQ(PanelLayout.LabelX, 4 + 2 * (c.columnWidth + 4));
  }
}

TEST_F(LayoutTest, LowScreenIs768OrLess) {
  // 768 and 769 lie on either side of the limit. A low screen makes the panel 4 lower and moves
  // each text row down by 2.
  const struct {
    LONG screenHeight;
    LONG panelHeight, cpuY, assY, sfsY, memY;
  } cases[] = {
      {600, 64, 2, 17, 32, 47},
      {768, 64, 2, 17, 32, 47},
      {769, 68, 4, 19, 34, 49},
      {1200, 68, 4, 19, 34, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screenHeight);
    LayOutPanel(30, 20, c.screenHeight);
    const PanelLayoutData& l = PanelLayout;
    EXPECT_EQ(l.PanelHeight, c.panelHeight);
    EXPECT_EQ(l.RowCpuY, c.cpuY);
    EXPECT_EQ(l.RowAssY, c.assY);
    EXPECT_EQ(l.RowSfsY, c.sfsY);
    EXPECT_EQ(l.RowMemY, c.memY);
    EXPECT_EQ(l.PanelRect.yTop, c.panelHeight - 1);
    EXPECT_EQ(l.MetricPlaces[0].eraseRect.yTop, c.panelHeight - 2);
    EXPECT_EQ(l.DrivePlaces[0].pieCentre.y, c.sfsY);
    EXPECT_EQ(l.CpuBars[0].bar.yBottom, c.cpuY);
  }
}

TEST_F(LayoutTest, WithoutDrivesTheLabelsStartAtTheMargin) {
  SetDrives(0);
  LayOutPanel(30, 20, 1024);
  EXPECT_EQ(PanelLayout.LabelX, 4);
  EXPECT_EQ(PanelLayout.ValueLeft, 25);
  EXPECT_EQ(PanelLayout.PanelRect.xRight, 25 + 41 + 17);
}

}  // namespace
