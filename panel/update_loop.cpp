// The update thread: once a second it draws what changed on the gauge panel, measures the
// processor load over a 999 ms window, and polls the other figures and the clock. It shows what it
// drew itself, through presentation spaces of its own on the windows, so that the windows' thread
// sleeps until the display or the user has something for it.
#include "panel/update_loop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "kernel/doscalls.h"
#include "mail/mail.h"
#include "metrics/metrics.h"
#include "panel/cpu_meter.h"
#include "panel/idle_count.h"
#include "panel/panel.h"
#include "pm/win.h"
#include "render/render.h"

namespace {

constexpr auto kMeasuringWindow = std::chrono::milliseconds(999);
constexpr ULONG kThreadStack = 8192;
// How long a pause waits for the update thread to park. Only a thread stuck in a call that does
// not come back (a file system that does not answer) takes longer; the shell's end must not wait
// for it, and ends within a few seconds all the same.
constexpr auto kPauseDeadline = std::chrono::seconds(2);

// Written by the thread that runs the cycles (and once by the start-up before that thread runs,
// or while it is parked), so they need no lock of their own.
QWORD TimerStart;
QWORD TimerEnd;
ULONG TimerFrequency = 0;
double IdleRateMax = 0.0;
TID UpdateThreadId = 0;

// The pause and resume of the update thread. A pause is only ever taken at the top of a cycle,
// where the thread holds no lock and no presentation space; the measuring window waits on the
// same condition so that a pause cuts it short instead of waiting it out. The control lives for
// the whole process, like the thread that uses it, and is never destroyed.
//
// The thread changes what other threads read or destroy (the texts, the clock's bitmap and its
// window's pels, the mail notice, the settings' mail figures) only in publishing stretches: holding
// `publishing`, and only while no pause is asked for. The readings that may wait on a file system
// (drives, the swap file, the mailbox) are taken between stretches, holding nothing; within a
// stretch only the class's own folder is read (a new notice's animation), where a hang would stop
// the settings' save all the same. So a pause that a stuck thread does not answer in time takes
// `publishing` once, and from then on that thread changes nothing until it is resumed, even if its
// call comes back.
struct UpdateControl {
  std::mutex publishing;  // taken before `mutex`
  std::mutex mutex;
  std::condition_variable changed;
  bool pauseRequested = false;
  bool parked = false;
  bool threadCreated = false;
  UpdateStage stage = UpdateStage::kNotStarted;
  ULONG windowsCutShort = 0;
};
UpdateControl& Control() {
  static UpdateControl* control = new UpdateControl;
  return *control;
}

// Cycles run by other threads (tests, benchmarks) do not speak for the update thread.
thread_local bool OnUpdateThread = false;

void SetStage(UpdateStage stage) {
  if (!OnUpdateThread) return;
  UpdateControl& c = Control();
  std::lock_guard lock(c.mutex);
  c.stage = stage;
  c.changed.notify_all();
}

void ParkWhilePaused() {
  UpdateControl& c = Control();
  std::unique_lock lock(c.mutex);
  if (!c.pauseRequested) return;
  c.parked = true;
  c.stage = UpdateStage::kParked;
  c.changed.notify_all();
  c.changed.wait(lock, [&] { return !c.pauseRequested; });
  c.parked = false;
}

// Sleeps through the measuring window; false when a pause cut it short.
bool WaitOutMeasuringWindow() {
  UpdateControl& c = Control();
  std::unique_lock lock(c.mutex);
  const bool paused = c.changed.wait_for(lock, kMeasuringWindow, [&] { return c.pauseRequested; });
  if (paused) ++c.windowsCutShort;
  return !paused;
}

// Runs `stretch` as a publishing stretch; false, without running it, when a pause was asked for.
// Cycles run by other threads (tests, benchmarks) publish whatever the update thread does.
template <class Stretch>
bool Publish(Stretch stretch) {
  if (!OnUpdateThread) {
    stretch();
    return true;
  }
  UpdateControl& c = Control();
  std::lock_guard publishing(c.publishing);
  {
    std::lock_guard lock(c.mutex);
    if (c.pauseRequested) return false;
  }
  stretch();
  return true;
}

void UpdateThread(ULONG) {
  OnUpdateThread = true;
  for (;;) {
    ParkWhilePaused();
    RunUpdateCycle(&WaitOutMeasuringWindow);
  }
}

}  // namespace

double ElapsedMilliseconds() {
  return ElapsedMillisecondsBetween(TimerStart, TimerEnd, TimerFrequency);
}

void CalibrateCpuMeter() {
  DosTmrQueryFreq(&TimerFrequency);
  ULONG processors = 1;
  DosQuerySysInfo(QSV_NUMPROCESSORS, QSV_NUMPROCESSORS, &processors, sizeof processors);
  IdleRateMax = IdleRateMaxFor(processors, TimerFrequency);
}

double CalibratedIdleRateMax() {
  return IdleRateMax;
}

void DrawChangedGauges() {
  if (RepaintAllPending.exchange(0, std::memory_order_relaxed) != 0) {
    RedrawMask.store(REDRAW_ALL, std::memory_order_relaxed);
  }
  std::lock_guard lock(GaugeLock);
  const HPS hps = WinGetPS(PanelWindow());
  if (!hps) return;
  DrawGauges(hps);
  WinReleasePS(hps);
}

void OpenMeasuringWindow(MeasuringWindow* window) {
  window->countStart = ReadIdleCount();
  DosTmrQueryTime(&TimerStart);
}

void CloseMeasuringWindow(MeasuringWindow* window) {
  window->countEnd = ReadIdleCount();
  DosTmrQueryTime(&TimerEnd);
}

LONG CpuReadingOf(const MeasuringWindow& window) {
  return CpuReadingFor(window.countStart, window.countEnd, ElapsedMilliseconds(), IdleRateMax);
}

void ApplyCpuReading(LONG reading) {
  MetricItem& cpu = MetricItems[METRIC_CPU - METRIC_MEM];
  // The first reading is always shown, whatever its value, so that the text is never left empty.
  if (cpu.shown && reading == cpu.lastValue) return;
  cpu.lastValue = reading;
  SetMetricText(METRIC_CPU, CpuPercentShown(reading));
  cpu.shown = true;
  RedrawMask.fetch_or(REDRAW_CPU_TEXT, std::memory_order_relaxed);
  const LONG scale = CpuScaleFor(reading);
  if (scale != CpuScale.load(std::memory_order_relaxed)) {
    CpuScale.store(scale, std::memory_order_relaxed);
    RedrawMask.fetch_or(REDRAW_CPU_BARS, std::memory_order_relaxed);
  }
}

bool PublishCycleReadings(LONG cpuReading) {
  // Everything that may wait on a file system comes first, while nothing is held.
  MachineReadings readings;
  TakeMachineReadings(&readings);
  DATETIME now;
  DosGetDateTime(&now);
  // The minute's look at the mailbox is kept here until the stretch compares it.
  const bool newMinute = IsNewClockMinute(now);
  MailLook look;
  if (newMinute) look = LookAtMailFile();
  return Publish([&] {
    {
      // A paint on the shell thread must never see a text half rewritten.
      std::lock_guard lock(GaugeLock);
      RedrawMask.store(0, std::memory_order_relaxed);
      ApplyCpuReading(cpuReading);
      RecordMachineReadings(readings);
    }
    // The minute's check comes before the clock's full redraw, as a notice it starts or ends
    // decides what that redraw does.
    if (newMinute) CheckMailLook(look);
    DrawClockAt(now);
  });
}

bool RunUpdateCycle(bool (*waitWindow)()) {
  SetStage(UpdateStage::kDrawing);
  if (!Publish(&DrawChangedGauges)) return false;

  // Time-critical while asleep, so that the wake-up comes ahead of all ordinary work.
  DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, -31, 0);
  MeasuringWindow window;
  OpenMeasuringWindow(&window);
  SetStage(UpdateStage::kMeasuring);
  const bool complete = waitWindow();
  CloseMeasuringWindow(&window);
  DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, 0);
  if (!complete) return false;

  SetStage(UpdateStage::kPublishing);
  return PublishCycleReadings(CpuReadingOf(window));
}

void StartUpdateThread() {
  UpdateControl& c = Control();
  {
    std::lock_guard lock(c.mutex);
    if (!c.threadCreated) {
      c.pauseRequested = false;
      c.threadCreated = DosCreateThread(&UpdateThreadId, &UpdateThread, 0, CREATE_READY,
                                        kThreadStack) == NO_ERROR;
      return;
    }
  }
  ResumeUpdateThread();
}

bool PauseUpdateThread() {
  UpdateControl& c = Control();
  {
    std::unique_lock lock(c.mutex);
    c.pauseRequested = true;
    c.changed.notify_all();
    if (!c.threadCreated) return true;
    if (c.changed.wait_for(lock, kPauseDeadline, [&] { return c.parked; })) return true;
  }
  // Stuck between stretches, or ending one: once that stretch is over it publishes nothing more.
  std::lock_guard publishing(c.publishing);
  return false;
}

void ResumeUpdateThread() {
  UpdateControl& c = Control();
  std::lock_guard lock(c.mutex);
  c.pauseRequested = false;
  c.changed.notify_all();
}

bool WaitForUpdateStage(UpdateStage stage, std::chrono::milliseconds limit) {
  UpdateControl& c = Control();
  std::unique_lock lock(c.mutex);
  return c.changed.wait_for(lock, limit, [&] { return c.stage == stage; });
}

ULONG WindowsCutShort() {
  UpdateControl& c = Control();
  std::lock_guard lock(c.mutex);
  return c.windowsCutShort;
}

bool UpdateThreadRunning() {
  UpdateControl& c = Control();
  std::lock_guard lock(c.mutex);
  return c.threadCreated && !c.pauseRequested;
}
