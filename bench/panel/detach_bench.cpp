// A detach while the update thread sleeps in its measuring window: the drawer with the running
// panel goes away, and the shell thread gets control back once the update thread is parked,
// the settings are saved and the clock bitmap is released.
#include <benchmark/benchmark.h>

#include "bench_setup.h"
#include "panel/panel.h"
#include "panel/update_loop.h"
#include "panel/wplumars.h"
#include "wps/wps.h"

namespace {

WPLaunchPad* NewLaunchPad() {
  panelbench::SetUpMachineAndDisplay();
  static somClassDataStructure classData, metaclassData;
  static somCClassDataStructure cclassData, metaCclassData;
  BuildLumarisMetaclass(1, 2, &metaclassData, &metaCclassData);
  SOMClass* cls = BuildLumarisClass(1, 2, &classData, &cclassData);
  return static_cast<WPLaunchPad*>(somNewObject(cls));
}

void BM_DetachWhileMeasuring(benchmark::State& state) {
  WPLaunchPad* pad = NewLaunchPad();

  for (auto _ : state) {
    state.PauseTiming();
    // A first attach, or the full re-attach after the bare panel window below.
    const HWND drawer = panelbench::NewDrawer();
    _wpSetDrawerHWND(pad, 0, drawer);
    WaitForUpdateStage(UpdateStage::kMeasuring);
    state.ResumeTiming();

    WinDestroyWindow(drawer);

    state.PauseTiming();
    const HWND bare = panelbench::NewDrawer();
    _wpSetDrawerHWND(pad, 0, bare);
    WinDestroyWindow(bare);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DetachWhileMeasuring)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The pause alone, without the settings save and the bitmap release of a detach: how long the
// shell thread waits for the update thread to leave its measuring window and park.
void BM_PauseWhileMeasuring(benchmark::State& state) {
  WPLaunchPad* pad = NewLaunchPad();
  const HWND drawer = panelbench::NewDrawer();
  _wpSetDrawerHWND(pad, 0, drawer);
  for (auto _ : state) {
    state.PauseTiming();
    ResumeUpdateThread();
    WaitForUpdateStage(UpdateStage::kMeasuring);
    state.ResumeTiming();
    PauseUpdateThread();
  }
  ResumeUpdateThread();
  WinDestroyWindow(drawer);
}
BENCHMARK(BM_PauseWhileMeasuring)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);

}  // namespace
