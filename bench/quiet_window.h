// A window procedure for benchmark windows whose own paints must cost nothing, so that what is
// measured is the drawing done from outside them.
#pragma once

#include <string>

#include "pm/win.h"

inline MRESULT QuietProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, nullptr));
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A top-level window of class `className` (whose procedure is QuietProc) on the headless
// display, made on the calling thread with its message queue: the drawer that a benchmark's
// windows live in.
inline HWND CreateQuietDrawer(const char* className, LONG cx, LONG cy) {
  std::string error;
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, &error);
  const HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, className, QuietProc, 0, 0);
  return WinCreateWindow(HWND_DESKTOP, className, "", WS_VISIBLE, 0, 0, cx, cy, NULLHANDLE,
                         HWND_TOP, 1, nullptr, nullptr);
}
