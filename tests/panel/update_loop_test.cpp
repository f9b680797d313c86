// The update loop: what a reading does to the CPU figure and the bar, a cycle run step by step,
// and a detach that cuts the update thread's measuring window short.
#include "panel/update_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "panel/cpu_meter.h"
#include "panel_fixture.h"

namespace paneltest {
namespace {

class UpdateLoopTest : public PanelTest {};

const MetricItem& Cpu() {
  return MetricItems[METRIC_CPU - METRIC_MEM];
}

TEST_F(UpdateLoopTest, ReadingsFormatTheTextAndRaiseBitsOnlyWhenTheyChange) {
  struct Case {
    const char* what;
    LONG reading;
    const char* text;
    ULONG mask;
    LONG scale;
  } cases[] = {
      {"a first reading of 0 is shown", 0, "0.1", REDRAW_CPU_TEXT, 0},
      {"the same reading again", 0, "0.1", 0, 0},
      {"a new reading, the same scale", 49, "4.9", REDRAW_CPU_TEXT, 0},
      {"a new scale", 50, "5.0", REDRAW_CPU_TEXT | REDRAW_CPU_BARS, 1},
      {"fully busy", 1004, "100.0", REDRAW_CPU_TEXT | REDRAW_CPU_BARS, 10},
      {"idle", 5, "0.5", REDRAW_CPU_TEXT | REDRAW_CPU_BARS, 0},
      {"faster than ever", -150, "0.1", REDRAW_CPU_TEXT | REDRAW_CPU_BARS, -1},
      {"and again", -150, "0.1", 0, -1},
  };
  for (const Case& c : cases) {
    RedrawMask = 0;
    ApplyCpuReading(c.reading);
    EXPECT_STREQ(Cpu().text, c.text) << c.what;
    EXPECT_EQ(RedrawMask.load(), c.mask) << c.what;
    EXPECT_EQ(CpuScale.load(), c.scale) << c.what;
    EXPECT_EQ(Cpu().lastValue, c.reading) << c.what;
  }
}

bool NoWait() {
  return true;
}
bool CutShort() {
  return false;
}

TEST_F(UpdateLoopTest, ACycleRunStepByStepPublishesItsReadings) {
  const HWND drawer = NewDrawer();
  const HWND panel = WinCreateWindow(drawer, WC_STATIC, "", WS_VISIBLE, 0, 0, 166, 68, drawer,
                                     HWND_TOP, PANEL_WINDOW_ID, nullptr, nullptr);
  PanelWindowValue = panel.value;
  StartUpAndCalibrate(panel);
  // Everything but the processor load has its first text from the start-up.
  EXPECT_STRNE(MetricItems[0].text, "");
  EXPECT_STREQ(Cpu().text, "");

  // A cycle that a pause cuts short formats nothing.
  RepaintAllPending = 1;
  EXPECT_FALSE(RunUpdateCycle(&CutShort));
  EXPECT_EQ(RepaintAllPending.load(), 0u);
  EXPECT_STREQ(Cpu().text, "");

  EXPECT_TRUE(RunUpdateCycle(&NoWait));
  EXPECT_STRNE(Cpu().text, "");
  EXPECT_TRUE(RedrawMask.load() & REDRAW_CPU_TEXT);
  EXPECT_EQ(RedrawMask.load() & REDRAW_MEM, 0u) << "free memory did not change";
}

// The meter counts the simulated machine's idle time: the machine's time since boot is moved on
// by 999 ms between the two readings of a window, and the processors' idle time with it.
TEST_F(UpdateLoopTest, TheMeterShowsTheSimulatedMachinesLoad) {
  struct Case {
    int cpuLoad;
    LONG reading;
  } cases[] = {{25, 255}, {0, 5}, {100, 1004}};
  for (const Case& c : cases) {
    WriteMachine(c.cpuLoad);
    CalibrateCpuMeter();
    MeasuringWindow window;
    OpenMeasuringWindow(&window);
    AdvanceMachineClock(999);
    CloseMeasuringWindow(&window);
    EXPECT_EQ(CpuReadingFor(window.countStart, window.countEnd, 999.0, CalibratedIdleRateMax()),
              c.reading)
        << "cpu-load " << c.cpuLoad;
  }
  WriteMachine(25);
}

TEST_F(UpdateLoopTest, ADetachCutsTheMeasuringWindowShortAndResumesLater) {
  WPLaunchPad* pad = NewLaunchPad();
  const HWND drawer = NewDrawer();
  _wpSetDrawerHWND(pad, 0, drawer);
  WaitForUpdateStage(UpdateStage::kMeasuring);
  const ULONG cutBefore = WindowsCutShort();
  const std::string cpuBefore = Cpu().text;

  WinDestroyWindow(drawer);
  EXPECT_EQ(CurrentAttachState.load(), ATTACH_PAUSED);
  EXPECT_FALSE(UpdateThreadRunning());
  EXPECT_EQ(WindowsCutShort(), cutBefore + 1);
  EXPECT_EQ(Cpu().text, cpuBefore) << "the cut cycle formatted the load";

  const HWND bare = NewDrawer();
  _wpSetDrawerHWND(pad, 0, bare);
  WinDestroyWindow(bare);
  EXPECT_FALSE(UpdateThreadRunning()) << "a bare panel window resumed the thread";

  _wpSetDrawerHWND(pad, 0, NewDrawer());
  WaitForUpdateStage(UpdateStage::kMeasuring);
  EXPECT_TRUE(UpdateThreadRunning());
}

}  // namespace
}  // namespace paneltest
