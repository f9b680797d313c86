// A window procedure for test and benchmark windows whose own paints must draw nothing: each
// paint is begun and ended, which validates the window, so that only the drawing under test
// (or under measurement) puts pels on the surface.
#pragma once

#include "pm/win.h"

inline MRESULT QuietWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, nullptr));
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
