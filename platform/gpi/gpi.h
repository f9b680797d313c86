// Graphics of the host platform (Gpi*, Dev*) on Cairo: presentation spaces, colours, lines,
// arcs, paths, text and fonts, memory device contexts and bitmaps. Pel coordinates with the
// origin at the lower left; shapes without antialiasing, so every pel rule holds exactly.
#pragma once

#include <string_view>
#include <vector>

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

// Colour indices of the default colour table.
inline constexpr LONG CLR_DEFAULT = -3;
inline constexpr LONG CLR_WHITE = -2;
inline constexpr LONG CLR_BLACK = -1;
inline constexpr LONG CLR_BACKGROUND = 0;
inline constexpr LONG CLR_BLUE = 1;
inline constexpr LONG CLR_RED = 2;
inline constexpr LONG CLR_PINK = 3;
inline constexpr LONG CLR_GREEN = 4;
inline constexpr LONG CLR_CYAN = 5;
inline constexpr LONG CLR_YELLOW = 6;
inline constexpr LONG CLR_NEUTRAL = 7;
inline constexpr LONG CLR_DARKGRAY = 8;
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKPINK = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_BROWN = 14;
inline constexpr LONG CLR_PALEGRAY = 15;

// 0xRRGGBB of a colour index; CLR_DEFAULT and unknown indices give black.
ULONG GpiColorToRgb(LONG color);

// GpiCreateLogColorTable: LCOL_RESET with LCOLF_RGB makes the space's colours 0xRRGGBB values;
// with LCOLF_DEFAULT they are indices of the default table again. No other table exists.
inline constexpr ULONG LCOL_RESET = 0x0001;
inline constexpr LONG LCOLF_DEFAULT = 0;
inline constexpr LONG LCOLF_RGB = 3;

struct ARCPARAMS {
  LONG lP = 1;
  LONG lQ = 1;
  LONG lR = 0;
  LONG lS = 0;
};

// Font attributes record (56 bytes).
struct FATTRS {
  USHORT usRecordLength = 0;
  USHORT fsSelection = 0;
  LONG lMatch = 0;
  char szFacename[32] = {};
  USHORT idRegistry = 0;
  USHORT usCodePage = 0;
  LONG lMaxBaselineExt = 0;
  LONG lAveCharWidth = 0;
  USHORT fsType = 0;
  USHORT fsFontUse = 0;
};
static_assert(sizeof(FATTRS) == 56);

inline constexpr USHORT FATTR_TYPE_KERNING = 0x0004;
inline constexpr USHORT FATTR_FONTUSE_TRANSFORMABLE = 0x0008;

// Bitmap header (64 bytes); also serves as the bitmap information table for 24-bit bitmaps,
// which have no colour table. Pixel rows run bottom-up, 3 bytes a pel in the order blue, green,
// red, each row padded to a multiple of 4 bytes.
struct BITMAPINFOHEADER2 {
  ULONG cbFix = 0;
  ULONG cx = 0;
  ULONG cy = 0;
  USHORT cPlanes = 0;
  USHORT cBitCount = 0;
  ULONG ulCompression = 0;
  ULONG cbImage = 0;
  ULONG cxResolution = 0;
  ULONG cyResolution = 0;
  ULONG cclrUsed = 0;
  ULONG cclrImportant = 0;
  USHORT usUnits = 0;
  USHORT usReserved = 0;
  USHORT usRecording = 0;
  USHORT usRendering = 0;
  ULONG cSize1 = 0;
  ULONG cSize2 = 0;
  ULONG ulColorEncoding = 0;
  ULONG ulIdentifier = 0;
};
static_assert(sizeof(BITMAPINFOHEADER2) == 64);

struct DEVOPENSTRUC {
  PCSZ pszLogAddress = nullptr;
  PCSZ pszDriverName = nullptr;
  PVOID pdriv = nullptr;
  PCSZ pszDataType = nullptr;
  PCSZ pszComment = nullptr;
};

inline constexpr LONG OD_MEMORY = 8;
inline constexpr LONG CAPS_HORIZONTAL_RESOLUTION = 8;
inline constexpr LONG CAPS_VERTICAL_RESOLUTION = 9;

inline constexpr ULONG PU_PELS = 0x0008;
inline constexpr ULONG GPIT_MICRO = 0x1000;
inline constexpr ULONG GPIA_ASSOC = 0x4000;

inline constexpr ULONG CBM_INIT = 0x0004;
inline constexpr LONG ROP_SRCCOPY = 0xCC;
inline constexpr ULONG BBO_IGNORE = 2;
inline constexpr LONG FPATH_ALTERNATE = 0;
inline constexpr LONG LCID_DEFAULT = 0;

inline constexpr LONG GPI_ERROR = 0;
inline constexpr LONG GPI_OK = 1;
inline constexpr LONG GPI_ALTERROR = -1;
inline constexpr LONG FONT_MATCH = 2;
inline constexpr HBITMAP HBM_ERROR{0xFFFFFFFFu};

HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, const DEVOPENSTRUC* pdopData,
              HDC hdcComp);
HDC DevCloseDC(HDC hdc);  // NULLHANDLE on success
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, LONG* alArray);

HPS GpiCreatePS(HAB hab, HDC hdc, const SIZEL* psizlSize, ULONG flOptions);
BOOL GpiDestroyPS(HPS hps);
BOOL GpiAssociate(HPS hps, HDC hdc);  // NULLHANDLE disassociates

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            const LONG* alTable);
BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);
BOOL GpiMove(HPS hps, const POINTL* pptl);
LONG GpiLine(HPS hps, const POINTL* pptl);
LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptl);
BOOL GpiQueryCurrentPosition(HPS hps, POINTL* pptl);
BOOL GpiSetArcParams(HPS hps, const ARCPARAMS* parcp);
// Draws the line from the current position to the arc's start, then the arc; leaves the current
// position at the arc's end. Angles in degrees and the multiplier in 16.16 fixed point.
LONG GpiPartialArc(HPS hps, const POINTL* pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle,
                   FIXED fxSweepAngle);
BOOL GpiBeginPath(HPS hps, LONG lPath);
BOOL GpiEndPath(HPS hps);
LONG GpiFillPath(HPS hps, LONG lPath, LONG lOptions);

// Fills a rectangle (left and bottom edges in, right and top edges out) with a colour index,
// leaving the space's current colour alone; what the window manager's WinFillRect draws with.
BOOL GpiFillRectIndex(HPS hps, const RECTL* prcl, LONG lColor);

LONG GpiCreateLogFont(HPS hps, const char* pName, LONG lLcid, const FATTRS* pfatAttrs);
BOOL GpiSetCharSet(HPS hps, LONG llcid);
BOOL GpiSetCharBox(HPS hps, const SIZEF* psizfxBox);
BOOL GpiDeleteSetId(HPS hps, LONG lLcid);
LONG GpiCharStringAt(HPS hps, const POINTL* pptlStart, LONG lCount, PCSZ pchString);
// Fills lCount + 1 positions: where each character starts, then where the string ends.
BOOL GpiQueryCharStringPosAt(HPS hps, const POINTL* pptlStart, ULONG flOptions, LONG lCount,
                             PCSZ pchString, const LONG* alXincrements, POINTL* aptlPositions);

HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions,
                        const BYTE* pbInitData, const BITMAPINFOHEADER2* pbmiInfoTable);
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);  // the bitmap selected before; HBM_ERROR on failure
BOOL GpiDeleteBitmap(HBITMAP hbm);
LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, const BYTE* pbBuffer,
                      const BITMAPINFOHEADER2* pbmiInfoTable);
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, BYTE* pbBuffer,
                        const BITMAPINFOHEADER2* pbmiInfoTable);
// Copies from the source presentation space (a memory one with a bitmap) to the target;
// aptlPoints: target lower-left, target upper-right (exclusive), source lower-left.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
               ULONG flOptions);

// ---- Hosting: what the window manager needs from the graphics ------------------------------

namespace pmhost {

struct Surface;

// What a window's presentation space draws into: the top-level surface, the window's lower-left
// corner on it, and the visible area of the window as rectangles in surface pels (the window
// clipped to its ancestors and to siblings above it). `windowId` names the window in the drawing
// journal. The window manager takes and releases the surface's lock around the use of the space.
struct PsTarget {
  Surface* surface = nullptr;
  LONG originX = 0;
  LONG originY = 0;
  std::vector<RECTL> visible;
  ULONG windowId = 0;
  // The window's font presentation parameter, for example "8.Helv"; empty for the default font.
  const char* fontNameSize = "";
};

HPS CreateWindowPS(const PsTarget& target);
void DestroyWindowPS(HPS hps);

// Texts of the platform's controls are UTF-8, where GpiCharStringAt takes single-byte
// characters. Drawn with the space's current font and colour; invalid bytes show as '?'.
LONG CharStringAtUtf8(HPS hps, const POINTL& start, std::string_view utf8);
// Where each byte of the text would be drawn from x = 0: xAtByte[i] is the left edge of the
// character that byte i begins (the same for the bytes inside it), xAtByte[size] the end.
bool QueryUtf8Positions(HPS hps, std::string_view utf8, std::vector<LONG>* xAtByte);

// The measures of a font in whole pels: the average width of the letters, the height of a
// line (ascent + descent) and the two parts.
struct FontMeasures {
  LONG averageCharWidth = 0;
  LONG height = 0;
  LONG ascent = 0;
  LONG descent = 0;
};
// Of the space's current font.
bool QueryFontMeasures(HPS hps, FontMeasures* out);
// Of a font named as in PP_FONTNAMESIZE ("8.Helv"), without a space.
bool MeasureFontNameSize(const char* fontNameSize, FontMeasures* out);

// The font of dialogs, whose units it sets, and of the windows that show text as dialogs do (the
// panel, the pad, the help viewer), as PP_FONTNAMESIZE names it.
inline constexpr char kDialogFont[] = "8.Helv";

}  // namespace pmhost

PMHOST_API_END
