// The update cycle as pmshell runs it, for figures that agree with the whole process: the x11
// display on an X server ($DISPLAY, or a private Xvfb when it is unset), the real Linux machine,
// the LaunchPad's pad and drawer with the gauge panel and the clock window owned by a shell
// thread that runs its message loop, and the cycles run on the benchmark's thread in the update
// thread's place. Every cycle draws the gauges and the clock that changed and puts them on the
// screen itself; the shell thread sleeps unless the display has something for it. clock_paints
// counts the clock window's own paints per cycle, which only the display's requests cause.
//
// BM_LiveCycleBackToBack: cycles with a measuring window of no length, the work of a cycle alone.
// A second passes every cycle (the lamps advance, a new minute redraws everything) and the
// processor load alternates between two readings, so the load text changes every cycle as it
// does on a live machine.
// BM_LiveCycleRealWindow: a minute of cycles with the real 999 ms window, the real readings and
// clock; cpu_s_per_min is the figure that bench/process/compare-wmclock.sh measures for pmshell.
// A whole minute, so that the new minute's full redraw counts once in every run, as it does in
// every minute of the process.
// BM_LiveCycleSteps: the same, one step at a time, with the update thread's CPU time per step.
//
// The CPU column and the counters are CPU time of the whole process (all threads) per cycle:
// process_us, and its parts update_us (the benchmark's thread), shell_us, x11_us (the display
// thread) and other_us; cs is context switches per cycle, all threads together. The real
// window's cpu_s_per_min is the process's CPU seconds per minute of wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "kernel/doscalls.h"
#include "metrics/metrics.h"
#include "panel/drawer_placement.h"
#include "panel/panel.h"
#include "panel/update_loop.h"
#include "pm/win.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/launchpad_windows.h"
#include "tests/display/xvfb_server.h"
#include "thread_figures.h"
#include "wps/wps.h"

namespace {

using panelbench::ProcessFigures;

// The clock window's own paints: the shell thread's share of the clock, which the display's
// requests alone cause.
std::atomic<unsigned long> ClockPaints{0};
PFNWP ClockProcedure = nullptr;

MRESULT CountingClockProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) ClockPaints.fetch_add(1, std::memory_order_relaxed);
  return ClockProcedure(hwnd, msg, mp1, mp2);
}

// The shell's side: the LaunchPad with the panel and the clock in its drawer, as the first attach
// and the drawer's refresh leave them, and the message loop that paints them.
class ShellThread {
 public:
  ShellThread() {
    std::unique_lock lock(mutex_);
    thread_ = std::thread([this] { Run(); });
    ready_.wait(lock, [&] { return queue_ != NULLHANDLE || failed_; });
  }

  ~ShellThread() {
    if (queue_ != NULLHANDLE) WinPostQueueMsg(queue_, WM_QUIT, 0, 0);
    thread_.join();
  }

  bool failed() const { return failed_; }
  long linuxTid() const { return linuxTid_; }

 private:
  void Run() {
    const HAB hab = WinInitialize(0);
    const HMQ queue = WinCreateMsgQueue(hab, 0);
    SOMClass* padClass = WPLaunchPadNewClass(1, 2);
    auto* object = static_cast<WPLaunchPad*>(somNewObject(padClass));
    const shell::LaunchPadWindows windows =
        shell::OpenLaunchPad(hab, object, _wpclsQueryTitle(padClass));

    const HWND panel = WinCreateWindow(windows.drawer, WC_STATIC, "", WS_VISIBLE, 0, 0, 0, 0,
                                       windows.drawer, HWND_TOP, PANEL_WINDOW_ID, nullptr, nullptr);
    PanelWindowValue.store(panel.value, std::memory_order_release);
    Settings.flags.store(SHOW_CLOCK | SHOW_SECONDS);
    ClockWindowShown.store(true);
    StartUpAndCalibrate(panel);
    WinSubclassWindow(panel, &PanelWindowProc);
    CreateClockWindow(windows.drawer);
    const HWND clock = WinWindowFromID(windows.drawer, CLOCK_WINDOW_ID);
    ClockProcedure = WinSubclassWindow(clock, &CountingClockProc);
    PrepareClockFont();
    PlacePanelInDrawer(windows.drawer);
    {
      std::lock_guard lock(mutex_);
      linuxTid_ = gettid();
      failed_ = !panel || !clock;
      queue_ = queue;
      ready_.notify_all();
    }

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);

    WinDestroyWindow(windows.drawer);
    DestroyClockBitmap();
    WinDestroyWindow(windows.menu);
    WinDestroyWindow(windows.pad);
    somFreeObject(object);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  HMQ queue_ = NULLHANDLE;
  bool failed_ = false;
  long linuxTid_ = 0;
  std::thread thread_;
};

// The X server, the platform's home and the shell thread, made at the first use and ended at
// exit in the order that lets each go cleanly: the windows, the X connection, the server.
class LiveDesktop {
 public:
  static LiveDesktop& Get() {
    static LiveDesktop desktop;
    return desktop;
  }

  const std::string& error() const { return error_; }
  long shellTid() const { return shell_ ? shell_->linuxTid() : 0; }

 private:
  LiveDesktop() {
    // Drive letters given to mount points are remembered in the platform's home; the user's
    // own is left alone.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumaris-live-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      error_ = "cannot make a folder for the platform's home in " + pattern;
      return;
    }
    home_ = pattern;
    setenv("PMSHELL_HOME", home_.c_str(), 1);
    pmhost::SettleHomeDirectory(nullptr);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      server_ = std::make_unique<XvfbServer>();
      if (server_->name().empty()) {
        error_ = "no DISPLAY and Xvfb did not start";
        return;
      }
      setenv("DISPLAY", server_->name().c_str(), 1);
    }
    if (pmhost::StartDisplay(pmhost::DisplayKind::kX11, &error_) != pmhost::DisplayKind::kX11) {
      error_ = "no X display: " + error_;
      return;
    }
    shell_ = std::make_unique<ShellThread>();
    if (shell_->failed()) error_ = "the panel or the clock window was not made";
  }

  ~LiveDesktop() {
    shell_.reset();
    // No window is left, so the display goes back to headless and the X connection closes.
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
    server_.reset();
    std::error_code ignored;
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
  }

  std::filesystem::path home_;
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<ShellThread> shell_;
  std::string error_;
};

// The whole process's figures from its start to Report, per cycle and by the role of each
// thread: the update thread is the one that made the meter.
class CycleMeter {
 public:
  explicit CycleMeter(long shellTid)
      : updateTid_(gettid()),
        shellTid_(shellTid),
        before_(panelbench::ReadProcessFigures()),
        start_(std::chrono::steady_clock::now()),
        cpuBefore_(panelbench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID)),
        updateBefore_(panelbench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID)),
        clockPaintsBefore_(ClockPaints.load(std::memory_order_relaxed)) {}

  void Report(benchmark::State& state, bool perMinute) const {
    // The clocks are read right at the ends of the cycles, so that reading /proc (which the
    // sleeping threads do not see) is left out of the process's and the update thread's time.
    const double update = panelbench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - updateBefore_;
    const double cpu = panelbench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore_;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    double shell = 0, x11 = 0, other = 0, switches = 0;
    for (const auto& [tid, now] : panelbench::ReadProcessFigures()) {
      const auto then = before_.find(tid);
      const bool old = then != before_.end();
      const double ns = static_cast<double>(now.cpuNs - (old ? then->second.cpuNs : 0));
      switches += static_cast<double>(now.switches - (old ? then->second.switches : 0));
      if (tid == updateTid_) continue;  // its own clock above
      if (tid == shellTid_) {
        shell += ns;
      } else if (now.name == "pmshell-x11") {
        x11 += ns;
      } else {
        other += ns;
      }
    }
    const double cycles = static_cast<double>(state.iterations());
    state.counters["process_us"] = cpu * 1e6 / cycles;
    state.counters["update_us"] = update * 1e6 / cycles;
    state.counters["shell_us"] = shell / 1e3 / cycles;
    state.counters["x11_us"] = x11 / 1e3 / cycles;
    state.counters["other_us"] = other / 1e3 / cycles;
    state.counters["cs"] = switches / cycles;
    state.counters["clock_paints"] =
        static_cast<double>(ClockPaints.load(std::memory_order_relaxed) - clockPaintsBefore_) /
        cycles;
    // Only cycles that sleep through their window run at the process's pace.
    if (perMinute) state.counters["cpu_s_per_min"] = cpu / wall * 60.0;
  }

 private:
  long updateTid_;
  long shellTid_;
  ProcessFigures before_;
  std::chrono::steady_clock::time_point start_;
  double cpuBefore_;
  double updateBefore_;
  unsigned long clockPaintsBefore_;
};

// The desktop, or null when there is none and the benchmark is skipped.
LiveDesktop* DesktopFor(benchmark::State& state) {
  LiveDesktop& desktop = LiveDesktop::Get();
  if (desktop.error().empty()) return &desktop;
  state.SkipWithError(desktop.error().c_str());
  return nullptr;
}

// A load reading below 5 % that moves between two values lights the same number of bars, as
// on a quiet machine, while its text changes.
constexpr LONG kLoadReadings[2] = {12, 17};

void NextSecond(DATETIME* now) {
  if (++now->seconds < 60) return;
  now->seconds = 0;
  if (++now->minutes < 60) return;
  now->minutes = 0;
  now->hours = static_cast<UCHAR>((now->hours + 1) % 24);
}

// The steps of a cycle in their order, for the update thread's CPU time in each.
enum Step {
  kDraw,
  kToTimeCritical,
  kOpenWindow,
  kWindow,
  kCloseWindow,
  kToRegular,
  kCpuText,
  kMemory,
  kSwap,
  kDrives,
  kClock,
  kStepCount
};
constexpr const char* kStepNames[kStepCount] = {
    "draw_us",     "to_time_critical_us", "open_us", "window_us", "close_us", "to_regular_us",
    "cpu_text_us", "memory_us",           "swap_us", "drives_us", "clock_us"};

// Adds the calling thread's CPU time since the last lap to a step. One that is off costs nothing,
// so that the cycles it is handed to run as they would without it.
class StepClock {
 public:
  explicit StepClock(bool on) : on_(on) { Restart(); }
  void Restart() {
    if (on_) last_ = panelbench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  }
  void Lap(Step step) {
    if (!on_) return;
    const double now = panelbench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    spent_[step] += now - last_;
    last_ = now;
  }
  double spent(Step step) const { return spent_[step]; }

 private:
  bool on_;
  double last_ = 0;
  double spent_[kStepCount] = {};
};

// What PublishCycleReadings does before it draws the clock, so that the clock can be drawn at a
// given reading of the wall clock instead, and its steps be timed.
void PublishReadings(LONG cpuReading, StepClock* clock) {
  std::lock_guard lock(GaugeLock);
  RedrawMask.store(0, std::memory_order_relaxed);
  ApplyCpuReading(cpuReading);
  clock->Lap(kCpuText);
  UpdateFreeMemory();
  clock->Lap(kMemory);
  UpdateSwapFileSize();
  clock->Lap(kSwap);
  UpdateDriveSpace();
  clock->Lap(kDrives);
}

// A measuring window of no length. False keeps RunUpdateCycle from publishing its own reading;
// the benchmark publishes instead.
bool NoWindow() {
  return false;
}

void BM_LiveCycleBackToBack(benchmark::State& state) {
  LiveDesktop* desktop = DesktopFor(state);
  if (desktop == nullptr) return;
  DATETIME now;
  DosGetDateTime(&now);
  unsigned long cycle = 0;
  StepClock untimed(false);
  auto runCycle = [&] {
    RunUpdateCycle(&NoWindow);
    // The lamps advance however fast the cycles follow each other.
    PublishReadings(kLoadReadings[++cycle % 2], &untimed);
    DrawClockAt(now);
    NextSecond(&now);
  };
  // The first cycles draw everything once.
  for (int i = 0; i < 3; ++i) runCycle();

  const CycleMeter meter(desktop->shellTid());
  for (auto _ : state) runCycle();
  meter.Report(state, false);
}
BENCHMARK(BM_LiveCycleBackToBack)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The cycles of the real-window benchmarks: one minute's, with its one full redraw.
constexpr int kCyclesPerMinute = 60;

// The update thread's own window: a timed wait on a condition that nothing signals here.
bool WaitOutWindow() {
  static std::mutex mutex;
  static std::condition_variable never;
  std::unique_lock lock(mutex);
  never.wait_for(lock, std::chrono::milliseconds(999), [] { return false; });
  return true;
}

void BM_LiveCycleRealWindow(benchmark::State& state) {
  LiveDesktop* desktop = DesktopFor(state);
  if (desktop == nullptr) return;
  // A cycle that lets the first full redraw and the expose paints pass.
  RunUpdateCycle(&WaitOutWindow);

  const CycleMeter meter(desktop->shellTid());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RunUpdateCycle(&WaitOutWindow);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  meter.Report(state, true);
}
BENCHMARK(BM_LiveCycleRealWindow)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Iterations(kCyclesPerMinute);

// RunUpdateCycle's steps one by one, in its order, with the real window, readings and clock:
// the update thread's CPU time in each step of a cycle (the reading of the thread's clock between
// the steps adds about a microsecond to each), beside the figures of the whole process.
void BM_LiveCycleSteps(benchmark::State& state) {
  LiveDesktop* desktop = DesktopFor(state);
  if (desktop == nullptr) return;
  RunUpdateCycle(&WaitOutWindow);

  StepClock clock(true);
  const CycleMeter meter(desktop->shellTid());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    clock.Restart();
    DrawChangedGauges();
    clock.Lap(kDraw);
    DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, -31, 0);
    clock.Lap(kToTimeCritical);
    MeasuringWindow window;
    OpenMeasuringWindow(&window);
    clock.Lap(kOpenWindow);
    WaitOutWindow();
    clock.Lap(kWindow);
    CloseMeasuringWindow(&window);
    clock.Lap(kCloseWindow);
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, 0);
    clock.Lap(kToRegular);
    PublishReadings(CpuReadingOf(window), &clock);
    DrawClock();
    clock.Lap(kClock);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  meter.Report(state, true);
  for (int step = 0; step < kStepCount; ++step) {
    state.counters[kStepNames[step]] =
        clock.spent(static_cast<Step>(step)) * 1e6 / static_cast<double>(state.iterations());
  }
}
BENCHMARK(BM_LiveCycleSteps)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Iterations(kCyclesPerMinute);

}  // namespace
