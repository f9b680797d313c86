// The clock picture as the others use it: put a whole picture, clear it to the background, and
// show a picture in the clock window from whichever thread made it.
#include <cstring>

#include "gpi/gpi.h"
#include "pm/win.h"
#include "render/clock_state.h"
#include "render/render.h"

bool PutClockPicture(const BYTE* pixels) {
  if (ClockPixels == nullptr) return false;
  std::memcpy(ClockPixels, pixels, CLOCK_PIXELS_SIZE);
  return true;
}

void ClearClockPicture() {
  if (ClockPixels != nullptr) std::memset(ClockPixels, CLOCK_BACKGROUND_BYTE, CLOCK_PIXELS_SIZE);
}

void ShowClockPicture(const BYTE* pixels) {
  GpiSetBitmapBits(ClockMemoryPS, 0, CLOCK_SIZE, pixels, &ClockBitmapHeader);
  CopyClockBitmapToWindow();
}

void CopyClockBitmapToWindow() {
  // A space of this thread's own on the window: drawing through it takes only the window's
  // surface, never a message to the window's thread.
  const HPS hps = WinGetPS(ClockWindow);
  if (!hps) return;
  GpiBitBlt(hps, ClockMemoryPS, 3, ClockCopyPoints, ROP_SRCCOPY, BBO_IGNORE);
  WinReleasePS(hps);
}
