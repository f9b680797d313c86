// A window procedure for display tests: it paints the window with the colour index kept in its
// QWL_USER word.
#pragma once

#include "gpi/gpi.h"
#include "pm/win.h"

inline MRESULT PaintWithColourWord(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    WinFillRect(hps, &r, static_cast<LONG>(WinQueryWindowULong(hwnd, QWL_USER)));
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
