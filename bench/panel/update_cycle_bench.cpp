// One quiet cycle of the update loop without its 999 ms window: the drawing of an empty redraw
// mask, the priority changes, the idle and timer readings, the meter's arithmetic, the polls of
// memory, swap file and drives, and the clock, on a machine where nothing changes.
//
// What it leaves out, so that its figure is far below what the process spends per cycle: it runs
// on the headless display (nothing is put on a screen) and the simulated machine with a frozen
// clock and a fixed load reading, so nothing is ever drawn (no load text, no seconds lamp, no
// copy of the clock to its window), and the cycles run hot, without
// the sleep after which the caches are cold. live_cycle_bench.cpp measures the cycle as the
// process runs it.
#include <benchmark/benchmark.h>

#include "bench_setup.h"
#include "kernel/doscalls.h"
#include "metrics/metrics.h"
#include "panel/panel.h"
#include "panel/update_loop.h"
#include "render/render.h"
#include "settings/settings.h"

namespace {

// A window with no length gives a different reading each time; the cycle publishes a fixed one
// so that the load text, like every other figure, stays unchanged and the mask stays empty.
constexpr LONG kQuietReading = 255;

void QuietCycle() {
  DrawChangedGauges();
  DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, -31, 0);
  MeasuringWindow window;
  OpenMeasuringWindow(&window);
  CloseMeasuringWindow(&window);
  DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, 0);
  benchmark::DoNotOptimize(CpuReadingOf(window));
  PublishCycleReadings(kQuietReading);
}

void BM_QuietUpdateCycle(benchmark::State& state) {
  panelbench::SetUpMachineAndDisplay();
  const HWND drawer = panelbench::NewDrawer();
  const HWND panel = WinCreateWindow(drawer, WC_STATIC, "", WS_VISIBLE, 0, 0, 0, 0, drawer,
                                     HWND_TOP, PANEL_WINDOW_ID, nullptr, nullptr);
  PanelWindowValue = panel.value;
  Settings.flags = SHOW_CLOCK | SHOW_SECONDS;
  StartUpAndCalibrate(panel);
  WinSetWindowPos(panel, NULLHANDLE, 0, 0, PanelLayout.PanelRect.xRight + 1,
                  PanelLayout.PanelRect.yTop + 1, SWP_SIZE);
  CreateClockWindow(drawer);
  PrepareClockFont();
  // The first cycles show every figure; from then on nothing changes.
  QuietCycle();
  QuietCycle();
  QuietCycle();

  for (auto _ : state) {
    QuietCycle();
  }
  if (RedrawMask.load() != 0) state.SkipWithError("the cycle was not quiet");

  DestroyClockBitmap();
  WinDestroyWindow(drawer);
}
BENCHMARK(BM_QuietUpdateCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
