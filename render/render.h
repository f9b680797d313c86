// The two child windows' drawing: the gauge panel's layout, the clock window with its off-screen
// bitmap and font, the gauges and the clock.
//
// Who writes what, and who reads it:
// - PanelLayout, with the places of the figures of MetricItems and DriveTable (metrics/), is
//   written only by the layout (render/panel_layout.cpp), on the shell thread by the first
//   attach, before the update thread starts; afterwards it is only read, by the gauges' drawing
//   on both threads, without a lock. The figures themselves stay metrics' records.
// - RepaintAllPending is an atomic flag: any thread raises it (a settings page, the drawer's
//   placement, a new minute, a mail notice's end); the update thread takes it at the top of a
//   cycle and in DrawClockAt.
// - CpuScale is written by the update thread and read by the gauges' drawing, both under
//   GaugeLock (metrics/metrics.h); its atomic only keeps a read outside the lock well defined.
// - The clock's own state (render/clock_state.h) belongs to render/ alone: the window, its bitmap
//   and presentation spaces are made and released on the shell thread while the update thread
//   does not run (the first attach, a re-attach, a paused detach); the update thread draws the
//   clock into the bitmap and copies it to the window; the window's own thread copies it again at
//   every WM_PAINT. The bitmap's pels are guarded by the platform's bitmap lock, one drawing
//   call at a time: a paint may copy a drawing half done, and the copy that ends every drawing
//   then puts the whole on the screen.
// - ClockMail is set on the shell thread before the update thread starts.
#pragma once

#include <atomic>
#include <iterator>

#include "gpi/gpi.h"
#include "kernel/doscalls.h"
#include "metrics/metrics.h"
#include "os2def.h"
#include "render/clock_picture_size.h"

inline constexpr ULONG PANEL_WINDOW_ID = 42;
inline constexpr ULONG CLOCK_WINDOW_ID = 43;
inline constexpr int CPU_BAR_COUNT = 10;

struct CpuBar {
  POINTL outlineStart;
  POINTL outline[2];
  RECTL bar;
};

// Where a figure's text starts, and the area cleared before it is drawn again.
struct FigurePlace {
  POINTL textPos;
  RECTL eraseRect;
};

// A drive column: its figure's place, and its pie's centre with that of the white edge one pel
// up and left of it.
struct DriveColumnPlace {
  POINTL textPos;
  RECTL eraseRect;
  POINTL pieCentre;
  POINTL highlightCentre;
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
  // By the index of MetricItems (MEM, SFS, ASS, CPU) and by row of DriveTable.
  FigurePlace MetricPlaces[std::size(MetricItems)];
  DriveColumnPlace DrivePlaces[MAX_DRIVE_ROWS];
};

extern PanelLayoutData PanelLayout;
// The whole gauge panel and the whole clock must be redrawn.
extern std::atomic<ULONG> RepaintAllPending;
// Number of lit segments of the processor-load bar, 0..10 (may be negative: none lit).
extern std::atomic<LONG> CpuScale;

void ComputePanelLayout(HWND panelWindow);
void DrawGauges(HPS hps);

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
// the width of "88888.8", labelWidth that of "MMM". Fills PanelLayout, the places of the
// metric items and of the drive rows included.
void LayOutPanel(LONG digitsWidth, LONG labelWidth, LONG screenHeight);

// ---- The clock window and its picture -----------------------------------------------------

// Made hidden in the drawer (its picture the background), with its bitmap, presentation spaces
// and font, on the shell thread while the update thread does not run; DestroyClockBitmap
// releases all but the picture, which lives as long as the module.
void CreateClockWindow(HWND drawerWindow);
void PrepareClockFont();
void DestroyClockBitmap();
// Copies the clock's bitmap whenever the window is to be painted (shown, moved, uncovered), and
// passes the clicks to the mail watcher.
MRESULT ClockWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Draws what changed on the clock since the last call into its bitmap (everything at a new
// minute or on request, else the seconds lamps) and copies the bitmap to the clock window at
// once, on the calling thread: the update thread shows its own drawing, without waking the
// window's thread or waiting for it.
void DrawClock();
// DrawClock with a given reading of the wall clock.
void DrawClockAt(const DATETIME& now);
// Whether `now` begins a minute that the clock has not drawn yet: the module's minute tick, at
// which the clock redraws everything. Read on the update thread, ahead of the DrawClockAt that
// passes the minute.
bool IsNewClockMinute(const DATETIME& now);

// The clock picture (CLOCK_PIXELS_SIZE bytes, see render/clock_picture_size.h) is what the
// clock's bitmap starts from at every full redraw, and what a mail notice leaves its last frame
// in. A notice's threads call the three below while the clock stays away from the bitmap and the
// picture (ClockMail.noticeShowing), and the notice's end hands the cleared picture back to the
// update thread with a released store (mail/mail.h).
//
// The picture becomes the given pels; false, with nothing changed, when the module has no
// picture (its memory could not be had).
bool PutClockPicture(const BYTE* pixels);
// The picture becomes the panel's background.
void ClearClockPicture();
// Shows a whole picture of the caller's (a notice's frame) in the clock window at once: uploads
// it to the clock's bitmap and copies the bitmap to the window, leaving the clock picture as it
// is. From any thread: it never waits for the window's own thread.
void ShowClockPicture(const BYTE* pixels);

// ---- What the clock leaves to the mail watcher ---------------------------------------------

// The mail watcher plugs itself in here, so that the clock knows nothing of mail: whether a mail
// notice holds the clock window's picture, and the rules of the clock window's clicks. Set on the
// shell thread before the update thread starts, and only read afterwards; unset, the clock has no
// mail to care about. The minute's look at the mailbox is the update loop's to take.
struct ClockMailLink {
  bool (*noticeShowing)() = nullptr;
  void (*clicked)() = nullptr;
  void (*doubleClicked)() = nullptr;
};
extern ClockMailLink ClockMail;
