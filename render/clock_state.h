// The clock's own state, inside render/: the picture, the window, the bitmap that the clock is
// drawn into with its memory device context and presentation space, the font's geometry and
// what the last drawing left. Nothing outside render/ includes this header but the tests, which
// look at the picture and the bitmap through it; the others use render/render.h.
//
// - ClockPixels is allocated by the first CreateClockWindow and kept for the life of the module.
//   CreateClockWindow sets its pels to the background, the clock's full redraw on the update
//   thread reads them, and a mail notice writes them through PutClockPicture and
//   ClearClockPicture while the clock stays away from them (render/render.h).
// - ClockWindow, ClockMemoryDC, ClockMemoryPS, ClockBitmap, ClockBitmapHeader, ClockCopyPoints
//   and the font's geometry are set on the shell thread by CreateClockWindow, PrepareClockFont
//   and DestroyClockBitmap, while the update thread and the notice's thread do not run, and only
//   read otherwise.
// - LastMinuteSeen and LitSquares belong to the thread that draws the clock (the update thread).
#pragma once

#include "gpi/gpi.h"
#include "os2def.h"
#include "render/clock_picture_size.h"

inline constexpr int SECONDS_SQUARE_COUNT = 14;

// The clock picture's pixels: 64 rows of 64 blue-green-red pels, bottom row first. Null only
// when they could not be allocated.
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

// Copies the clock's bitmap to the clock window through a presentation space of the calling
// thread's own, which never waits for the window's thread; nothing when the window is gone.
void CopyClockBitmapToWindow();
