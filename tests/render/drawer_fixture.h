// A drawer on the headless display with the gauge panel (and, when asked, the clock window) in
// it, and the module's records reset, for tests that look at the pels the drawing produced.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpi/gpi.h"
#include "mail/mail.h"
#include "metrics/metrics.h"
#include "panel/panel.h"
#include "pm/testing_hooks.h"
#include "pm/win.h"
#include "render/clock_state.h"
#include "render/render.h"
#include "settings/settings.h"
#include "tests/pm/quiet_window.h"

namespace rendertest {

// Colours as 0xRRGGBB, the form in which the tests compare pels read back from a window. The
// drawing calls take CLR_ constants instead, so a test fills with CLR_BLACK but expects BLACK.
inline constexpr long PALE_GRAY = 0xCCCCCC;
inline constexpr long WHITE = 0xFFFFFF;
inline constexpr long BLACK = 0x000000;
inline constexpr long RED = 0xFF0000;
inline constexpr long DARK_RED = 0x800000;
inline constexpr long CYAN = 0x00FFFF;
inline constexpr long DARK_CYAN = 0x008080;
inline constexpr long DARK_GRAY = 0x808080;

inline constexpr LONG DRAWER_WIDTH = 300;
inline constexpr LONG DRAWER_HEIGHT = 80;
inline constexpr POINTL CLOCK_AT{20, 8};
inline constexpr POINTL PANEL_AT{100, 6};

// The display, the anchor block and the message queue are made once per suite. Each test gets
// fresh windows and freshly reset records, so figures set by one test do not reach the next.
class DrawerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, &error);
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "RenderTestWindow", QuietWindowProc, 0, 0);
  }

  void SetUp() override {
    LinkMailToClock();
    ResetRenderForTest();
    ResetMetricsForTest();
    ResetSettingsForTest();
    drawer_ = WinCreateWindow(HWND_DESKTOP, "RenderTestWindow", "", WS_VISIBLE, 0, 0, DRAWER_WIDTH,
                              DRAWER_HEIGHT, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    panel_ = WinCreateWindow(drawer_, "RenderTestWindow", "", WS_VISIBLE, PANEL_AT.x, PANEL_AT.y, 0,
                             0, drawer_, HWND_TOP, PANEL_WINDOW_ID, nullptr, nullptr);
    PanelWindowValue = panel_.value;
    // The drive number is also the drive's bit in the redraw mask: drive 3 is redrawn by 1u << 3,
    // which is 8.
    rows_[0] = Drive(3, "c:");
    rows_[1] = Drive(4, "d:");
    DriveTable = rows_;
    DriveCount = 2;
    // No row has number -1, so both drives are plain pies until a test names one as the swap
    // drive.
    SwapDriveNumber = -1;
  }

  void TearDown() override {
    // Only tests that called CreateClockWindow have a bitmap to release.
    if (ClockMemoryPS) DestroyClockBitmap();
    WinDestroyWindow(drawer_);
    PanelWindowValue = 0;
    // The table points into this fixture object, which is gone after the test, so the pointer must
    // not outlive it.
    DriveTable = nullptr;
    DriveCount = 0;
  }

  static DriveEntry Drive(LONG number, const char* name) {
    DriveEntry row;
    row.driveNumber = number;
    std::snprintf(row.name, sizeof row.name, "%s", name);
    return row;
  }

  // The layout of the worked example (fixed widths, so the geometry does not depend on the
  // font), and the panel window sized to it.
  void LayOutFixed(LONG screenHeight = 1024) {
    LayOutPanel(30, 20, screenHeight);
    // The right and top of PanelRect are the last pels inside it, hence the + 1: a panel 68 high
    // has yTop 67.
    WinSetWindowPos(panel_, NULLHANDLE, PANEL_AT.x, PANEL_AT.y, PanelLayout.PanelRect.xRight + 1,
                    PanelLayout.PanelRect.yTop + 1, SWP_MOVE | SWP_SIZE);
  }

  // The stored length is what snprintf returns, 5 for "123.4". It matches the text only while the
  // value is shorter than METRIC_TEXT_SIZE.
  static void SetText(char* text, LONG* length, const char* value) {
    *length = std::snprintf(text, METRIC_TEXT_SIZE, "%s", value);
  }
  void SetFigures() {
    const char* values[4] = {"123.4", "64.0", "-0.5", "12.5"};
    for (int i = 0; i < 4; ++i) SetText(MetricItems[i].text, &MetricItems[i].textLength, values[i]);
    SetText(rows_[0].text, &rows_[0].textLength, "1234.5");
    SetText(rows_[1].text, &rows_[1].textLength, "98.7");
    rows_[0].usedAngle = 90;
    rows_[1].usedAngle = 200;
  }

  // DrawGauges takes its mask from the global RedrawMask, so that is set first. The call is direct
  // and needs no paint message.
  void Draw(ULONG mask) {
    RedrawMask = mask;
    HPS hps = WinGetPS(panel_);
    DrawGauges(hps);
    WinReleasePS(hps);
  }

  void FillPanel(LONG colour) {
    HPS hps = WinGetPS(panel_);
    const RECTL all{0, 0, PanelLayout.PanelRect.xRight + 1, PanelLayout.PanelRect.yTop + 1};
    WinFillRect(hps, &all, colour);
    WinReleasePS(hps);
  }

  long Pel(LONG x, LONG y) const { return pmhost::ReadPel(panel_, x, y); }
  // Offsets from a pie's centre, with y growing upwards: (9, 9) lies up and right.
  long Pel(POINTL centre, LONG dx, LONG dy) const { return Pel(centre.x + dx, centre.y + dy); }

  static HAB hab_;
  static HMQ hmq_;
  HWND drawer_;
  HWND panel_;
  DriveEntry rows_[2];
};

// Defined inline because several test files include this header.
inline HAB DrawerTest::hab_;
inline HMQ DrawerTest::hmq_;

}  // namespace rendertest
