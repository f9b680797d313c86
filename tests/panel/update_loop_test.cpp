// The update loop: what a reading does to the CPU figure and the bar, a cycle run step by step,
// a detach that cuts the update thread's measuring window short, and one that meets the thread
// stuck in a file system that does not answer.
#include "panel/update_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kernel/machine.h"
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

// The machine that answered before, except that its drive-space query waits until released, as
// a statfs on a file system that does not answer would, and then answers half the free space, so
// that a reading published after all would show. Use() makes it current, Restore() the machine
// before it.
class HoldingMachine : public pmhost::kernel::Machine {
 public:
  HoldingMachine() : inner_(pmhost::kernel::CurrentMachine()) {}
  static std::shared_ptr<HoldingMachine> Use() {
    auto machine = std::make_shared<HoldingMachine>();
    pmhost::kernel::UseMachine(machine);
    return machine;
  }
  // Releases every held query and makes the machine before current again.
  void Restore() {
    Release();
    pmhost::kernel::UseMachine(inner_);
  }

  bool WaitUntilHeld(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return held_ > 0; });
  }
  // False once released; with nothing else releasing it, it lets go after `limit`.
  bool HeldFor(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, limit, [this] { return released_; })) return false;
    released_ = true;
    changed_.notify_all();
    return true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  bool QueryDriveSpace(ULONG driveNumber, const pmhost::kernel::Drive& drive,
                       pmhost::kernel::DriveSpace* space) override {
    {
      std::unique_lock lock(mutex_);
      ++held_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    const bool answered = inner_->QueryDriveSpace(driveNumber, drive, space);
    space->freeBytes /= 2;
    return answered;
  }
  bool MemAvailable(ULLONG* bytes) override { return inner_->MemAvailable(bytes); }
  ULONG BootDrive() override { return inner_->BootDrive(); }
  ULLONG MillisecondsSinceBoot() override { return inner_->MillisecondsSinceBoot(); }
  ULONG Processors() override { return inner_->Processors(); }
  bool ReadProcessorTimes(pmhost::kernel::ProcessorTimes* times, ULONG count) override {
    return inner_->ReadProcessorTimes(times, count);
  }
  std::shared_ptr<const pmhost::kernel::DriveMap> Drives() override { return inner_->Drives(); }
  bool KernelSwapFile(std::string* linuxPath) override { return inner_->KernelSwapFile(linuxPath); }
  void LocalDateTime(DATETIME* dateTime) override { inner_->LocalDateTime(dateTime); }

 private:
  std::shared_ptr<pmhost::kernel::Machine> inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int held_ = 0;
  bool released_ = false;
};

// The update thread stuck in a drive's query keeps no lock that the shell thread waits for: the
// panel still paints, and a detach pauses, saves and tears down after a bounded wait. When the
// query comes back at last, the thread parks without publishing what it read.
TEST_F(UpdateLoopTest, AFileSystemThatDoesNotAnswerHoldsUpNeitherPaintsNorTheDetach) {
  WPLaunchPad* pad = NewLaunchPad();
  const HWND drawer = NewDrawer();
  _wpSetDrawerHWND(pad, 0, drawer);
  const auto holding = HoldingMachine::Use();
  struct Restore {
    HoldingMachine* machine;
    ~Restore() { machine->Restore(); }
  } restore{holding.get()};
  ASSERT_TRUE(holding->WaitUntilHeld(std::chrono::seconds(30)));
  const std::string freeShown = DriveTable[0].text;

  // Had the shell thread waited for the held query, only this would let it go on.
  bool releasedByDeadline = false;
  std::thread deadline([&] { releasedByDeadline = holding->HeldFor(std::chrono::seconds(30)); });
  WinInvalidateRect(PanelWindow(), nullptr, FALSE);
  pmhost::ProcessPendingMessages();
  WinDestroyWindow(drawer);
  holding->Release();
  deadline.join();
  EXPECT_FALSE(releasedByDeadline) << "the paint or the detach waited for the update thread";
  EXPECT_EQ(CurrentAttachState.load(), ATTACH_PAUSED);
  EXPECT_FALSE(UpdateThreadRunning());
  EXPECT_TRUE(TakeSave());

  EXPECT_TRUE(WaitForUpdateStage(UpdateStage::kParked));
  EXPECT_EQ(DriveTable[0].text, freeShown) << "a reading came out after the detach";
  EXPECT_FALSE(TakeSave());
}

}  // namespace
}  // namespace paneltest
