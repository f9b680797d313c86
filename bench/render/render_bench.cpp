// The drawing of one update cycle: the whole gauge panel, the processor-load value alone, and the
// clock with one seconds lamp changing (including the copy of the bitmap to the clock window).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/quiet_window.h"
#include "metrics/metrics.h"
#include "panel/panel.h"
#include "pm/win.h"
#include "render/render.h"
#include "settings/settings.h"

namespace {

DriveEntry Rows[3];

void SetText(char* text, LONG* length, const char* value) {
  *length = std::snprintf(text, METRIC_TEXT_SIZE, "%s", value);
}

// A drawer with a panel of three drives (one of them the swap drive) and the clock, laid out
// with the real panel font. Everything stays for the life of the process.
HWND SetUpDrawer() {
  static HWND panel;
  if (panel) return panel;
  const HWND drawer = CreateQuietDrawer("RenderBenchWindow", 360, 80);
  panel = WinCreateWindow(drawer, "RenderBenchWindow", "", WS_VISIBLE, 80, 6, 0, 0, drawer,
                          HWND_TOP, PANEL_WINDOW_ID, nullptr, nullptr);
  PanelWindowValue = panel.value;

  const char* names[3] = {"c:", "d:", "e:"};
  const char* texts[3] = {"1234.5", "98.7", "20480.0"};
  const LONG used[3] = {90, 200, 300};
  for (int i = 0; i < 3; ++i) {
    Rows[i].driveNumber = 3 + i;
    std::snprintf(Rows[i].name, sizeof Rows[i].name, "%s", names[i]);
    SetText(Rows[i].text, &Rows[i].textLength, texts[i]);
    Rows[i].usedAngle = used[i];
  }
  DriveTable = Rows;
  DriveCount = 3;
  SwapDriveNumber = 4;
  SwapFileAngle = 40;
  SwapAvailAngle = 60;
  const char* values[4] = {"123.4", "64.0", "-0.5", "12.5"};
  for (int i = 0; i < 4; ++i) SetText(MetricItems[i].text, &MetricItems[i].textLength, values[i]);
  CpuScale = 4;

  ComputePanelLayout(panel);
  WinSetWindowPos(panel, NULLHANDLE, 80, 6, PanelLayout.PanelRect.xRight + 1,
                  PanelLayout.PanelRect.yTop + 1, SWP_MOVE | SWP_SIZE);
  CreateClockWindow(drawer);
  PrepareClockFont();
  WinSetWindowPos(WinWindowFromID(drawer, CLOCK_WINDOW_ID), NULLHANDLE, 8, 8, 0, 0,
                  SWP_MOVE | SWP_SHOW);
  Settings.flags = SHOW_CLOCK | SHOW_SECONDS;
  pmhost::ProcessPendingMessages();
  return panel;
}

void DrawGaugesWithMask(benchmark::State& state, ULONG mask) {
  const HWND panel = SetUpDrawer();
  RedrawMask = mask;
  const HPS hps = WinGetPS(panel);
  for (auto _ : state) DrawGauges(hps);
  WinReleasePS(hps);
}

void BM_DrawGaugesFull(benchmark::State& state) {
  DrawGaugesWithMask(state, REDRAW_ALL);
}
BENCHMARK(BM_DrawGaugesFull)->Unit(benchmark::kMicrosecond);

void BM_DrawGaugesCpuText(benchmark::State& state) {
  DrawGaugesWithMask(state, REDRAW_CPU_TEXT);
}
BENCHMARK(BM_DrawGaugesCpuText)->Unit(benchmark::kMicrosecond);

// Seconds 1 and 2 in turn: each call lights or puts out lamp 1 and shows the picture.
void BM_DrawClockOneLamp(benchmark::State& state) {
  SetUpDrawer();
  DATETIME now;
  now.hours = 12;
  now.minutes = 7;
  now.day = 16;
  now.month = 12;
  now.year = 2026;
  now.seconds = 1;
  DrawClockAt(now);
  for (auto _ : state) {
    now.seconds = now.seconds == 1 ? 2 : 1;
    DrawClockAt(now);
  }
}
BENCHMARK(BM_DrawClockOneLamp)->Unit(benchmark::kMicrosecond);

}  // namespace
