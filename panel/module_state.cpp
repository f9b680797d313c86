// The panel's module-wide lifecycle state.
#include "panel/drawer_placement.h"
#include "panel/panel.h"

std::atomic<UCHAR> CurrentAttachState{ATTACH_NONE};
std::atomic<std::uint32_t> PanelWindowValue{0};
std::atomic<bool> ClockWindowShown{true};

void ResetPanelForTest() {
  // Pausing comes first, so that the update thread changes nothing more while the state below is
  // put back.
  PauseUpdateThread();
  CurrentAttachState.store(ATTACH_NONE);
  PanelWindowValue.store(0);
  ClockWindowShown.store(true);
}
