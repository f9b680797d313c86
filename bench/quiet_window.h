// A window procedure for benchmark windows whose own paints must cost nothing, so that what is
// measured is the drawing done from outside them.
#pragma once

#include "pm/win.h"

inline MRESULT QuietProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, nullptr));
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
