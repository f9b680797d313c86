// The start-up that runs once, at the first attach, before the update thread exists.
#include "metrics/metrics.h"
#include "panel/panel.h"
#include "panel/update_loop.h"
#include "render/render.h"

void StartUpAndCalibrate(HWND panelWindow) {
  // The drive table needs the swap drive for its ASS figure, and the layout has one column per
  // drive row, so the order matters.
  ReadSwapPath();
  BuildDriveTable();
  UpdateFreeMemory();
  ComputePanelLayout(panelWindow);
  // The meter reads the kernel's idle time, so its full rate is known without measuring it.
  CalibrateCpuMeter();
}
