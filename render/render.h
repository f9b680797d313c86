// The two child windows' drawing: the gauge panel's layout, the clock window with its off-screen
// bitmap and font, the gauges and the clock.
#pragma once

#include <atomic>

#include "os2def.h"

inline constexpr ULONG PANEL_WINDOW_ID = 42;
inline constexpr ULONG CLOCK_WINDOW_ID = 43;
inline constexpr int CPU_BAR_COUNT = 10;

struct CpuBar {
  POINTL outlineStart;
  POINTL outline[2];
  RECTL bar;
};

struct PanelLayoutData {
  LONG LeftMargin = 4;
  LONG RowCpuY = 4;
  LONG RowAssY = 19;
  LONG RowSfsY = 34;
  LONG RowMemY = 49;
  LONG PanelHeight = 68;
  LONG ColumnWidth = 0;
  LONG LabelX = 0;
  LONG ValueLeft = 0;
  LONG ValueRight = 0;
  RECTL PanelRect;
  CpuBar CpuBars[CPU_BAR_COUNT];
};

extern PanelLayoutData PanelLayout;
// The whole gauge panel and the whole clock must be redrawn.
extern std::atomic<ULONG> RepaintAllPending;
// Number of lit segments of the processor-load bar, 0..10 (may be negative: none lit).
extern std::atomic<LONG> CpuScale;
extern std::atomic<ULONG> NoticeDismissed;

void ComputePanelLayout(HWND panelWindow);
void CreateClockWindow(HWND drawerWindow);
void PrepareClockFont();
void DestroyClockBitmap();
MRESULT ClockWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void DrawGauges(HPS hps);
void DrawClock();

// Back to the state of a freshly loaded library (tests only).
void ResetRenderForTest();
