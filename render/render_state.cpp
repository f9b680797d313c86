// The rendering's module-wide state.
#include "render/clock_state.h"
#include "render/render.h"

PanelLayoutData PanelLayout;
std::atomic<ULONG> RepaintAllPending{0};
std::atomic<LONG> CpuScale{0};

BYTE* ClockPixels = nullptr;
HWND ClockWindow;
HDC ClockMemoryDC;
HPS ClockMemoryPS;
HBITMAP ClockBitmap;
BITMAPINFOHEADER2 ClockBitmapHeader;
POINTL ClockCopyPoints[3];

FATTRS ClockFont;
SIZEF TimeCharBox;
SIZEF DateCharBox;
POINTL TimePos;
POINTL TimeHighlightPos;
POINTL TimeShadowPos;
POINTL DatePos;
POINTL DateHighlightPos;
POINTL DateShadowPos;

ClockMailLink ClockMail;

// Outside the minutes 0 to 59, so a comparison with a real minute finds a difference, even at
// minute 0.
UCHAR LastMinuteSeen = 61;
USHORT LitSquares = 0;

// Units of the seconds along the top from the left, the tens down the right edge from the top
// right corner.
const RECTL SecondsSquares[SECONDS_SQUARE_COUNT] = {
    {1, 58, 5, 62},   {7, 58, 11, 62},  {13, 58, 17, 62}, {19, 58, 23, 62}, {25, 58, 29, 62},
    {31, 58, 35, 62}, {37, 58, 41, 62}, {43, 58, 47, 62}, {49, 58, 53, 62}, {57, 58, 61, 62},
    {57, 52, 61, 56}, {57, 46, 61, 50}, {57, 40, 61, 44}, {57, 34, 61, 38},
};

// Plain stores, one after another: apart from the two atomics nothing here is synchronized, so no
// other thread may use this state meanwhile. The handles are only overwritten with NULLHANDLE; the
// window, device context, presentation space and bitmap they named are not destroyed here.
void ResetRenderForTest() {
  PanelLayout = PanelLayoutData{};
  RepaintAllPending = 0;
  CpuScale = 0;
  ClockWindow = NULLHANDLE;
  ClockMemoryDC = NULLHANDLE;
  ClockMemoryPS = NULLHANDLE;
  ClockBitmap = NULLHANDLE;
  ClockBitmapHeader = BITMAPINFOHEADER2{};
  ClockFont = FATTRS{};
  TimePos = DatePos = POINTL{};
  // Has to match the initializer above, or a test would start from another state than a fresh
  // load.
  LastMinuteSeen = 61;
  LitSquares = 0;
}
