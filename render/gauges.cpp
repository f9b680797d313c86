// The gauge panel: drive pies, the four metric values and the processor-load bar, drawn in full
// or only where RedrawMask says something changed.
#include "gpi/gpi.h"
#include "metrics/metrics.h"
#include "pm/win.h"
#include "render/render.h"
#include "render/text_width.h"

namespace {

constexpr LONG USED_SPACE_COLOUR = CLR_DARKCYAN;
constexpr LONG SWAP_FILE_COLOUR = CLR_CYAN;
constexpr LONG BACKGROUND = CLR_PALEGRAY;
// The unit circle mirrored left to right, so that arcs run clockwise.
constexpr ARCPARAMS PIE_ARC_PARAMS{-1, 1, 0, 0};
constexpr LONG ERASE_RADIUS = 20;
constexpr LONG PIE_RADIUS = 18;
// The swap drive's used sector turns red when the swap file can grow by this many degrees or less.
constexpr LONG SWAP_WARNING_DEGREES = 4;
// More lit bars than this turn them all red.
constexpr LONG CPU_COLOUR_LIMIT = 5;
constexpr LONG FULL_PANEL_HEIGHT = 68;

constexpr const char* LABELS[4] = {"MEM", "SFS", "ASS", "CPU"};
constexpr ULONG ITEM_BITS[4] = {REDRAW_MEM, REDRAW_SFS, REDRAW_ASS, REDRAW_CPU_TEXT};

FIXED ToFixed(LONG whole) {
  return static_cast<FIXED>(static_cast<ULONG>(whole) << 16);
}

// Pie angles are whole degrees clockwise from 12 o'clock; the arc's start is counted from
// 3 o'clock on the mirrored circle.
LONG ArcStart(LONG degreesFromTop) {
  const LONG start = (degreesFromTop + 90) % 360;
  return start < 0 ? start + 360 : start;
}

void Line(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1) {
  const POINTL from{x0, y0};
  const POINTL to{x1, y1};
  GpiMove(hps, &from);
  GpiLine(hps, &to);
}

void FilledSector(HPS hps, POINTL centre, LONG radius, LONG from, LONG sweep, LONG colour) {
  GpiSetColor(hps, colour);
  GpiMove(hps, &centre);
  GpiBeginPath(hps, 1);
  GpiPartialArc(hps, &centre, ToFixed(radius), ToFixed(ArcStart(from)), ToFixed(sweep));
  GpiLine(hps, &centre);
  GpiEndPath(hps);
  GpiFillPath(hps, 1, FPATH_ALTERNATE);
}

// The white edge one pel up and left of the coloured part; the sectors drawn after it cover the
// rest of the outline.
void HighlightOutline(HPS hps, POINTL centre, LONG from, LONG sweep) {
  GpiSetColor(hps, CLR_WHITE);
  GpiMove(hps, &centre);
  GpiPartialArc(hps, &centre, ToFixed(PIE_RADIUS), ToFixed(ArcStart(from)), ToFixed(sweep));
  GpiLine(hps, &centre);
}

void DrawFrameAndLabels(HPS hps) {
  const PanelLayoutData& l = PanelLayout;
  const LONG xR = l.PanelRect.xRight;
  const LONG yT = l.PanelRect.yTop;
  // The window is one pel wider than PanelRect; its last column gets the background too, so
  // that nothing left over from earlier pictures shows there.
  const RECTL whole{0, 0, xR + 1, yT + 1};
  WinFillRect(hps, &whole, BACKGROUND);

  GpiSetColor(hps, CLR_DARKGRAY);
  Line(hps, 0, yT, xR, yT);
  GpiSetColor(hps, CLR_WHITE);
  Line(hps, xR, yT - 1, 0, yT - 1);
  // A panel shrunk for a low screen has no room for the bottom edge.
  if (l.PanelHeight == FULL_PANEL_HEIGHT) {
    Line(hps, 0, 0, xR, 0);
    GpiSetColor(hps, CLR_DARKGRAY);
    Line(hps, xR, 1, 0, 1);
  }

  GpiSetColor(hps, CLR_DEFAULT);
  for (LONG i = 0; i < DriveCount; ++i) {
    const POINTL at{l.DrivePlaces[i].textPos.x, l.RowMemY};
    GpiCharStringAt(hps, &at, 2, DriveTable[i].name);
  }
  const LONG rows[4] = {l.RowMemY, l.RowSfsY, l.RowAssY, l.RowCpuY};
  for (int i = 0; i < 4; ++i) {
    const POINTL at{l.LabelX, rows[i]};
    GpiCharStringAt(hps, &at, 3, LABELS[i]);
  }

  GpiSetColor(hps, CLR_DARKGRAY);
  for (const CpuBar& bar : l.CpuBars) {
    GpiMove(hps, &bar.outlineStart);
    GpiPolyLine(hps, 2, bar.outline);
  }
}

// Values end at ValueRight - 2, whatever their width.
void DrawMetricValues(HPS hps, ULONG mask) {
  for (int i = 0; i < 4; ++i) {
    if (!(mask & ITEM_BITS[i])) continue;
    const MetricItem& item = MetricItems[i];
    const FigurePlace& place = PanelLayout.MetricPlaces[i];
    const LONG w = MeasureTextWidth(hps, place.textPos, item.text, item.textLength);
    const POINTL at{PanelLayout.ValueRight - 2 - w, place.textPos.y};
    WinFillRect(hps, &place.eraseRect, BACKGROUND);
    GpiSetColor(hps, CLR_DEFAULT);
    GpiCharStringAt(hps, &at, item.textLength, item.text);
  }
}

void DrawCpuBars(HPS hps) {
  const LONG lit = CpuScale.load(std::memory_order_relaxed);
  const LONG litColour = lit > CPU_COLOUR_LIMIT ? CLR_RED : CLR_DARKRED;
  for (int i = 0; i < CPU_BAR_COUNT; ++i) {
    WinFillRect(hps, &PanelLayout.CpuBars[i].bar, i < lit ? litColour : BACKGROUND);
  }
}

void DrawSwapPie(HPS hps, const DriveEntry& row, const DriveColumnPlace& place) {
  const LONG a = row.usedAngle;
  const LONG s = SwapFileAngle;
  const LONG v = SwapAvailAngle;
  const LONG e = a + s;
  FilledSector(hps, place.pieCentre, ERASE_RADIUS, e, 360 - e, BACKGROUND);
  HighlightOutline(hps, place.highlightCentre, e + v, 360 - v);
  FilledSector(hps, place.pieCentre, PIE_RADIUS, 0, a,
               v > SWAP_WARNING_DEGREES ? USED_SPACE_COLOUR : CLR_RED);
  FilledSector(hps, place.pieCentre, PIE_RADIUS, a, s, SWAP_FILE_COLOUR);
  // The reserve that the swap file may not take; the room it may still grow into, from E to
  // E + V, stays background.
  FilledSector(hps, place.pieCentre, PIE_RADIUS, e + v, 360 - a - s - v, CLR_DARKGRAY);
}

void DrawPlainPie(HPS hps, const DriveEntry& row, const DriveColumnPlace& place) {
  const LONG a = row.usedAngle;
  FilledSector(hps, place.pieCentre, ERASE_RADIUS, a, 360 - a, BACKGROUND);
  HighlightOutline(hps, place.highlightCentre, 0, a);
  FilledSector(hps, place.pieCentre, PIE_RADIUS, 0, a, USED_SPACE_COLOUR);
}

ULONG DriveBit(LONG driveNumber) {
  return driveNumber >= 0 && driveNumber <= 31 ? 1u << driveNumber : 0;
}

void DrawDrives(HPS hps, ULONG mask) {
  for (LONG i = 0; i < DriveCount; ++i) {
    const DriveEntry& row = DriveTable[i];
    const DriveColumnPlace& place = PanelLayout.DrivePlaces[i];
    if (!(mask & DriveBit(row.driveNumber))) continue;
    WinFillRect(hps, &place.eraseRect, BACKGROUND);
    if (row.driveNumber == SwapDriveNumber) {
      DrawSwapPie(hps, row, place);
    } else {
      DrawPlainPie(hps, row, place);
    }
    GpiSetColor(hps, CLR_DEFAULT);
    GpiCharStringAt(hps, &place.textPos, row.textLength, row.text);
  }
}

}  // namespace

void DrawGauges(HPS hps) {
  if (RedrawMask.load(std::memory_order_relaxed) == REDRAW_ALL) DrawFrameAndLabels(hps);
  DrawMetricValues(hps, RedrawMask.load(std::memory_order_relaxed));
  if (RedrawMask.load(std::memory_order_relaxed) & REDRAW_CPU_BARS) DrawCpuBars(hps);
  GpiSetArcParams(hps, &PIE_ARC_PARAMS);
  DrawDrives(hps, RedrawMask.load(std::memory_order_relaxed));
}
