// A detach while the update thread sleeps in its measuring window: the drawer with the running
// panel goes away, and the shell thread gets control back once the update thread is parked,
// the settings are saved and the clock bitmap is released.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long Threads() {
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return std::distance(tasks, std::filesystem::directory_iterator());
}

// Attach and detach over and over, the drawer destroyed and made again each time: resident
// memory and the thread count after the first hundred cycles are the baseline, and what the
// rest add to them is reported (growth_kib, extra_threads); both should stay at about 0.
void BM_AttachDetachCycles(benchmark::State& state) {
  WPLaunchPad* pad = NewLaunchPad();
  long cycle = 0, baseKiB = 0, baseThreads = 0;
  for (auto _ : state) {
    // A full attach with the update thread running, its detach, and the bare panel window that
    // a drawer handed over after a detach gets, so that the next attach is a full one again.
    const HWND drawer = panelbench::NewDrawer();
    _wpSetDrawerHWND(pad, 0, drawer);
    WaitForUpdateStage(UpdateStage::kMeasuring);
    WinDestroyWindow(drawer);
    const HWND bare = panelbench::NewDrawer();
    _wpSetDrawerHWND(pad, 0, bare);
    WinDestroyWindow(bare);
    if (++cycle == 100) {
      baseKiB = ResidentKiB();
      baseThreads = Threads();
    }
  }
  state.counters["growth_kib"] = static_cast<double>(ResidentKiB() - baseKiB);
  state.counters["extra_threads"] = static_cast<double>(Threads() - baseThreads);
  state.counters["threads"] = static_cast<double>(Threads());
}
BENCHMARK(BM_AttachDetachCycles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);

}  // namespace
