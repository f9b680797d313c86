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

void BM_DetachWhileMeasuring(benchmark::State& state) {
  panelbench::SetUpMachineAndDisplay();
  static somClassDataStructure classData, metaclassData;
  static somCClassDataStructure cclassData, metaCclassData;
  BuildLumarisMetaclass(1, 2, &metaclassData, &metaCclassData);
  SOMClass* cls = BuildLumarisClass(1, 2, &classData, &cclassData);
  auto* pad = static_cast<WPLaunchPad*>(somNewObject(cls));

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

}  // namespace
