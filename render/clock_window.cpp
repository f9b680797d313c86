// The clock window: a 64 x 64 child of the drawer that shows an off-screen bitmap, the memory
// device context and presentation space that hold the bitmap, and the clock font's geometry.
// The thread that draws into the bitmap shows it at once; the window's own paint copies it
// again whenever the window is shown, moved or uncovered.
#include <cstring>
#include <new>

#include "gpi/gpi.h"
#include "pm/win.h"
#include "render/clock_state.h"
#include "render/render.h"
#include "render/text_width.h"

namespace {

constexpr ULONG BITMAP_IDENTIFIER = 42;
constexpr LONG CLOCK_FONT_ID = 1;

void FillBitmapHeader() {
  BITMAPINFOHEADER2& h = ClockBitmapHeader;
  h = BITMAPINFOHEADER2{};
  h.cbFix = sizeof(BITMAPINFOHEADER2);
  h.cx = CLOCK_SIZE;
  h.cy = CLOCK_SIZE;
  h.cPlanes = 1;
  h.cBitCount = 24;
  h.cbImage = CLOCK_PIXELS_SIZE;
  h.ulIdentifier = BITMAP_IDENTIFIER;
  LONG resolution[2] = {0, 0};
  DevQueryCaps(ClockMemoryDC, CAPS_HORIZONTAL_RESOLUTION, 2, resolution);
  h.cxResolution = static_cast<ULONG>(resolution[0]);
  h.cyResolution = static_cast<ULONG>(resolution[1]);
}

POINTL Highlight(POINTL p) {
  return {p.x - 1, p.y + 1};
}
POINTL Shadow(POINTL p) {
  return {p.x + 1, p.y - 1};
}

}  // namespace

void CreateClockWindow(HWND drawerWindow) {
  // Hidden until the drawer's refresh places and shows it.
  ClockWindow = WinCreateWindow(drawerWindow, WC_STATIC, "", 0, 0, 0, CLOCK_SIZE, CLOCK_SIZE,
                                drawerWindow, HWND_TOP, CLOCK_WINDOW_ID, nullptr, nullptr);
  const HAB hab = WinQueryAnchorBlock(ClockWindow);

  DEVOPENSTRUC open;
  open.pszDriverName = "DISPLAY";
  ClockMemoryDC = DevOpenDC(hab, OD_MEMORY, "*", 5, &open, NULLHANDLE);
  const SIZEL pageSize{0, 0};
  ClockMemoryPS = GpiCreatePS(hab, ClockMemoryDC, &pageSize, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  FillBitmapHeader();

  // The buffer outlives every bitmap: the mail animation and the clock reset pictures from it.
  if (ClockPixels == nullptr) ClockPixels = new (std::nothrow) BYTE[CLOCK_PIXELS_SIZE]();
  ClearClockPicture();

  ClockBitmap =
      GpiCreateBitmap(ClockMemoryPS, &ClockBitmapHeader, ClockPixels != nullptr ? CBM_INIT : 0,
                      ClockPixels, &ClockBitmapHeader);
  GpiSetBitmap(ClockMemoryPS, ClockBitmap);

  ClockCopyPoints[0] = {0, 0};
  ClockCopyPoints[1] = {CLOCK_SIZE, CLOCK_SIZE};
  ClockCopyPoints[2] = {0, 0};

  // The static control's own procedure is not kept: what the clock does not handle goes to the
  // default window procedure.
  WinSubclassWindow(ClockWindow, ClockWindowProc);
}

void PrepareClockFont() {
  ClockFont = FATTRS{};
  ClockFont.usRecordLength = sizeof(FATTRS);
  ClockFont.lMatch = 41;
  std::strcpy(ClockFont.szFacename, "Helv Bold");
  ClockFont.usCodePage = 850;
  ClockFont.lMaxBaselineExt = 20;
  ClockFont.lAveCharWidth = 8;
  ClockFont.fsType = FATTR_TYPE_KERNING;
  ClockFont.fsFontUse = FATTR_FONTUSE_TRANSFORMABLE;
  TimeCharBox = {MAKEFIXED(19, 0), MAKEFIXED(19, 0)};
  DateCharBox = {MAKEFIXED(12, 0), MAKEFIXED(12, 0)};
  TimePos = {0, 1};
  DatePos = {1, 22};

  // The time ends at the bitmap's right edge whatever the font's width.
  GpiCreateLogFont(ClockMemoryPS, nullptr, CLOCK_FONT_ID, &ClockFont);
  GpiSetCharSet(ClockMemoryPS, CLOCK_FONT_ID);
  GpiSetCharBox(ClockMemoryPS, &TimeCharBox);
  TimePos.x = (CLOCK_SIZE - 1) - (TimePos.x + MeasureTextWidth(ClockMemoryPS, TimePos, "88:88", 5));
  GpiSetCharSet(ClockMemoryPS, LCID_DEFAULT);
  GpiDeleteSetId(ClockMemoryPS, CLOCK_FONT_ID);

  TimeHighlightPos = Highlight(TimePos);
  TimeShadowPos = Shadow(TimePos);
  DateHighlightPos = Highlight(DatePos);
  DateShadowPos = Shadow(DatePos);
}

void DestroyClockBitmap() {
  GpiSetBitmap(ClockMemoryPS, NULLHANDLE);
  GpiDeleteBitmap(ClockBitmap);
  GpiAssociate(ClockMemoryPS, NULLHANDLE);
  GpiDestroyPS(ClockMemoryPS);
  DevCloseDC(ClockMemoryDC);
  ClockBitmap = NULLHANDLE;
  ClockMemoryPS = NULLHANDLE;
  ClockMemoryDC = NULLHANDLE;
}

MRESULT ClockWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    GpiBitBlt(hps, ClockMemoryPS, 3, ClockCopyPoints, ROP_SRCCOPY, BBO_IGNORE);
    WinEndPaint(hps);
    return 0;
  }
  // The clicks act on a mail notice, then go on as usual.
  if (msg == WM_BUTTON1CLICK && ClockMail.clicked) ClockMail.clicked();
  if (msg == WM_BUTTON1DBLCLK && ClockMail.doubleClicked) ClockMail.doubleClicked();
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
