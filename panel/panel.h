// The panel's module-wide lifecycle state and the update loop's controls.
//
// State, all of it written in this folder only:
// - `CurrentAttachState` (the attach state): written by the lifecycle (lifecycle.cpp) on the
//   shell thread, which also runs the class methods that read it (wplumars.cpp). Relaxed.
// - `PanelWindowValue`, the gauge panel window of the current attach: written by the lifecycle on
//   the shell thread with release, read through PanelWindow() with acquire by the update thread
//   (which draws into it) and by the help on the shell thread.
// - The update thread's own state (update_loop.h) and `ClockWindowShown` (drawer_placement.h)
//   are described where they are declared.
#pragma once

#include <atomic>

#include "os2def.h"

enum AttachState : UCHAR {
  ATTACH_NONE = 0,
  ATTACH_RUNNING = 1,
  ATTACH_PAUSED = 2,
  ATTACH_RESUMABLE = 3,
};

extern std::atomic<UCHAR> CurrentAttachState;
// The gauge panel window of the current attach; read by the update thread.
extern std::atomic<std::uint32_t> PanelWindowValue;
inline HWND PanelWindow() {
  return HWND{PanelWindowValue.load(std::memory_order_acquire)};
}

MRESULT PanelWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Update loop and processor-load meter.
void StartUpAndCalibrate(HWND panelWindow);
// Creates the update thread at the first call (or lets an existing one run again).
void StartUpdateThread();
// Takes effect at the top of a cycle; returns once the update thread is parked there (a sleeping
// measuring window is cut short and its cycle draws and formats nothing). A thread stuck in a call
// that does not come back is not waited for beyond a deadline: the answer is false then, and the
// thread changes nothing more until it is resumed, so the caller may save and tear down as after
// a pause.
bool PauseUpdateThread();
void ResumeUpdateThread();
// True once the update thread exists and while no pause holds it.
bool UpdateThreadRunning();
// The milliseconds between the timer readings at the start and the end of the last window.
double ElapsedMilliseconds();

// Back to the state of a freshly loaded library, except that an update thread once started stays
// and is left paused (tests only).
void ResetPanelForTest();
