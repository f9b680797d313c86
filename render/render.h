// The two child windows' drawing: the gauge panel's layout, the clock window with its off-screen
// bitmap and font, the gauges and the clock.
#pragma once

#include <atomic>

#include "gpi/gpi.h"
#include "kernel/doscalls.h"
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

void ComputePanelLayout(HWND panelWindow);
void CreateClockWindow(HWND drawerWindow);
void PrepareClockFont();
void DestroyClockBitmap();
MRESULT ClockWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void DrawGauges(HPS hps);
void DrawClock();

// Back to the state of a freshly loaded library (tests only).
void ResetRenderForTest();

// ---- Layout arithmetic ---------------------------------------------------------------------

// A screen this high or lower gets the shorter panel.
inline constexpr LONG LOW_SCREEN_HEIGHT = 768;

// Width of a drive column and of the value column, from the measured width of "88888.8".
LONG PanelColumnWidth(LONG digitsWidth);
// Left x of the label column: right of the drive columns of DriveTable.
LONG PanelLabelX(LONG columnWidth);
// Everything ComputePanelLayout derives once the panel font has been measured: digitsWidth is
// the width of "88888.8", labelWidth that of "MMM". Fills PanelLayout and the geometry of the
// metric items and the drive rows.
void LayOutPanel(LONG digitsWidth, LONG labelWidth, LONG screenHeight);

// ---- Clock window and its off-screen bitmap ------------------------------------------------

inline constexpr LONG CLOCK_SIZE = 64;
inline constexpr ULONG CLOCK_PIXELS_SIZE = CLOCK_SIZE * CLOCK_SIZE * 3;
inline constexpr int SECONDS_SQUARE_COUNT = 14;
// Every byte of a pale-gray picture, the panel's background.
inline constexpr BYTE CLOCK_BACKGROUND_BYTE = 0xCC;

// The clock picture's pixels: 64 rows of 64 blue-green-red pels, bottom row first. Made once
// and kept for the life of the module; null only when it could not be allocated.
extern BYTE* ClockPixels;
extern HWND ClockWindow;
extern HDC ClockMemoryDC;
extern HPS ClockMemoryPS;
extern HBITMAP ClockBitmap;
extern BITMAPINFOHEADER2 ClockBitmapHeader;
// Target lower left, target upper right, source lower left.
extern POINTL ClockCopyPoints[3];

extern FATTRS ClockFont;
extern SIZEF TimeCharBox;
extern SIZEF DateCharBox;
extern POINTL TimePos;
extern POINTL TimeHighlightPos;
extern POINTL TimeShadowPos;
extern POINTL DatePos;
extern POINTL DateHighlightPos;
extern POINTL DateShadowPos;

// The minute of the last DrawClock; 61 until the first, so that the first is a new minute.
extern UCHAR LastMinuteSeen;
// Bit i: seconds lamp i is lit now.
extern USHORT LitSquares;
extern const RECTL SecondsSquares[SECONDS_SQUARE_COUNT];

// DrawClock with a given reading of the wall clock.
void DrawClockAt(const DATETIME& now);

// ---- What the clock leaves to the mail watcher ---------------------------------------------

// The mail watcher plugs itself in here, so that the clock knows nothing of mail: the look at
// the mailbox at every new minute, whether a mail notice holds the clock window's picture, and
// the rules of the clock window's clicks. Set before the update thread starts; unset, the clock
// has no mail to care about. The look itself (minuteLook) may wait on a file system: a caller
// that must not wait while it holds anything takes it ahead of the minute's DrawClockAt, whose
// tick then compares it.
struct ClockMailLink {
  void (*minuteLook)() = nullptr;
  void (*minuteTick)() = nullptr;
  bool (*noticeShowing)() = nullptr;
  void (*clicked)() = nullptr;
  void (*doubleClicked)() = nullptr;
};
extern ClockMailLink ClockMail;
