// A drawer for benchmark windows whose own paints must cost nothing, so that what is measured is
// the drawing done from outside them.
#pragma once

#include <string>

#include "pm/win.h"
#include "tests/pm/quiet_window.h"

// A top-level window of class `className` (whose procedure is QuietWindowProc) on the headless
// display, made on the calling thread with its message queue: the drawer that a benchmark's
// windows live in.
inline HWND CreateQuietDrawer(const char* className, LONG cx, LONG cy) {
  std::string error;
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, &error);
  const HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, className, QuietWindowProc, 0, 0);
  return WinCreateWindow(HWND_DESKTOP, className, "", WS_VISIBLE, 0, 0, cx, cy, NULLHANDLE,
                         HWND_TOP, 1, nullptr, nullptr);
}
