// The gauge panel's geometry, computed once from the measured widths of the panel font: one
// column per row of the drive table, the places of the metric figures and the bars. It writes
// only PanelLayout; metrics' records are read for their number of drives.
#include <algorithm>

#include "gpi/gpi.h"
#include "metrics/metrics.h"
#include "pm/win.h"
#include "render/render.h"
#include "render/text_width.h"

namespace {

// Where the font measurements start; only the widths matter.
constexpr LONG MEASURE_Y = 4;
constexpr LONG MIN_DIGITS_SPACE = 35;
constexpr LONG COLUMN_GAP = 4;
constexpr LONG BAR_STEP = 6;
constexpr LONG BAR_HEIGHT = 4;
constexpr LONG BAR_WIDTH = 16;

constexpr const auto& PANEL_FONT = pmhost::kDialogFont;

void SetRows(bool lowScreen) {
  PanelLayoutData& l = PanelLayout;
  if (lowScreen) {
    l.PanelHeight = 64;
    l.RowCpuY = 2;
    l.RowAssY = 17;
    l.RowSfsY = 32;
    l.RowMemY = 47;
  } else {
    l.PanelHeight = 68;
    l.RowCpuY = 4;
    l.RowAssY = 19;
    l.RowSfsY = 34;
    l.RowMemY = 49;
  }
}

void LayOutDriveColumns() {
  PanelLayoutData& l = PanelLayout;
  LONG x = l.LeftMargin;
  for (LONG i = 0; i < DriveCount; ++i) {
    DriveColumnPlace& row = l.DrivePlaces[i];
    row.pieCentre = {x + l.ColumnWidth / 2, l.RowSfsY};
    row.highlightCentre = {row.pieCentre.x - 1, l.RowSfsY + 1};
    row.eraseRect = {x, l.RowCpuY - 1, x + l.ColumnWidth + 2, l.RowAssY + 1};
    row.textPos = {x, l.RowCpuY};
    x += l.ColumnWidth + COLUMN_GAP;
  }
}

void LayOutMetricItems() {
  PanelLayoutData& l = PanelLayout;
  const LONG right = l.ValueRight - 3;
  const struct {
    LONG baseline;
    LONG bottom;
    LONG top;
  } rows[4] = {
      {l.RowMemY, l.RowMemY - 1, l.PanelHeight - 2},  // MEM
      {l.RowSfsY, l.RowSfsY - 1, l.RowMemY},          // SFS
      {l.RowAssY, l.RowAssY - 1, l.RowSfsY},          // ASS
      {l.RowCpuY, l.RowCpuY - 1, l.RowAssY},          // CPU
  };
  for (int i = 0; i < 4; ++i) {
    l.MetricPlaces[i].textPos = {l.ValueLeft + 1, rows[i].baseline};
    l.MetricPlaces[i].eraseRect = {l.ValueLeft, rows[i].bottom, right, rows[i].top};
  }
}

// Ten bars stacked upward from the CPU row; each outline is the bar's left and top edge.
void LayOutCpuBars() {
  PanelLayoutData& l = PanelLayout;
  const LONG x = l.ValueRight;
  for (int i = 0; i < CPU_BAR_COUNT; ++i) {
    const LONG y0 = l.RowCpuY + BAR_STEP * i;
    CpuBar& bar = l.CpuBars[i];
    bar.outlineStart = {x, y0};
    bar.outline[0] = {x, y0 + BAR_HEIGHT};
    bar.outline[1] = {x + BAR_WIDTH, y0 + BAR_HEIGHT};
    bar.bar = {x + 1, y0, x + BAR_WIDTH + 1, y0 + BAR_HEIGHT};
  }
}

}  // namespace

LONG PanelColumnWidth(LONG digitsWidth) {
  return std::max(digitsWidth + 1, MIN_DIGITS_SPACE) + 2;
}

LONG PanelLabelX(LONG columnWidth) {
  return PanelLayout.LeftMargin + std::max<LONG>(DriveCount, 0) * (columnWidth + COLUMN_GAP);
}

void LayOutPanel(LONG digitsWidth, LONG labelWidth, LONG screenHeight) {
  PanelLayoutData& l = PanelLayout;
  SetRows(screenHeight <= LOW_SCREEN_HEIGHT);
  l.ColumnWidth = PanelColumnWidth(digitsWidth);
  LayOutDriveColumns();
  l.LabelX = PanelLabelX(l.ColumnWidth);
  l.ValueLeft = l.LabelX + labelWidth + 1;
  l.ValueRight = l.ValueLeft + l.ColumnWidth + COLUMN_GAP;
  LayOutMetricItems();
  LayOutCpuBars();
  l.PanelRect = {0, 0, l.ValueRight + BAR_WIDTH + 1, l.PanelHeight - 1};
}

void ComputePanelLayout(HWND panelWindow) {
  // Every measurement below and every gauge text uses this font.
  WinSetPresParam(panelWindow, PP_FONTNAMESIZE, sizeof PANEL_FONT, PANEL_FONT);
  const LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);

  HPS hps = WinGetPS(panelWindow);
  const LONG digitsWidth = MeasureTextWidth(hps, {PanelLayout.LeftMargin, MEASURE_Y}, "88888.8", 7);
  WinReleasePS(hps);

  const LONG labelX = PanelLabelX(PanelColumnWidth(digitsWidth));
  hps = WinGetPS(panelWindow);
  const LONG labelWidth = MeasureTextWidth(hps, {labelX, MEASURE_Y}, "MMM", 3);
  WinReleasePS(hps);

  LayOutPanel(digitsWidth, labelWidth, screenHeight);
}
