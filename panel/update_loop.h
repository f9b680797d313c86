// The update loop's parts, one function for each stretch of a cycle, so that a cycle can be run
// step by step (tests, benchmarks) as well as by the update thread.
//
// State: the timer readings, the calibration and the pause control are private to
// update_loop.cpp. The thread that runs the cycles writes the first two (the start-up writes the
// calibration before that thread exists, and tests step cycles only while it is parked); the
// pause control has mutexes of its own. Through the calls below a cycle writes the figures and
// RedrawMask of metrics/metrics.h under GaugeLock, and render's CpuScale.
#pragma once

#include <chrono>

#include "os2def.h"

// Where a cycle of the update thread stands; tests wait for a stage instead of for time.
enum class UpdateStage { kNotStarted, kDrawing, kMeasuring, kPublishing, kParked };

// The meter's start-up figures: the timer's frequency and the full idle rate of all processors.
void CalibrateCpuMeter();
double CalibratedIdleRateMax();

// Turns a pending full repaint into a full redraw mask and draws what the mask names into the
// panel window, holding the gauge lock around the presentation space.
void DrawChangedGauges();

// The idle count and timer at the start and the end of a measuring window.
// The timer readings go to the module-wide TimerStart and TimerEnd (see ElapsedMilliseconds).
struct MeasuringWindow {
  ULONG countStart = 0;
  ULONG countEnd = 0;
};
void OpenMeasuringWindow(MeasuringWindow* window);
void CloseMeasuringWindow(MeasuringWindow* window);

// The reading of a closed window with the calibrated full idle rate.
LONG CpuReadingOf(const MeasuringWindow& window);

// Takes the other figures' readings and, at a new minute, the look at the mailbox, holding
// nothing, since they may wait on a file system. Then clears the redraw mask, formats the
// processor load (only when the reading changed, or when nothing was shown yet) and the other
// figures, compares the minute's look, and draws the clock and shows it in its window. On the
// update thread the second part is left out, and the answer is false, when a pause was asked for
// meanwhile.
bool PublishCycleReadings(LONG cpuReading);

// The processor-load part of the above: text, bar scale and their redraw bits.
void ApplyCpuReading(LONG reading);

// One full cycle. `waitWindow` sleeps through the measuring window and returns false when a pause
// cut it short; such a cycle then formats and draws nothing more, and neither does a cycle of the
// update thread that a pause meets at any other point.
bool RunUpdateCycle(bool (*waitWindow)());

// Waits until the update thread stands at `stage` (tests, benchmarks); false when it did not
// within `limit`.
bool WaitForUpdateStage(UpdateStage stage,
                        std::chrono::milliseconds limit = std::chrono::seconds(60));
// How many measuring windows a pause has cut short (tests).
ULONG WindowsCutShort();
