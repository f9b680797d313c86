// The settings notebook and its controls as a user meets them: from the pad menu's "Settings"
// to the notebook painted with its two template pages (headless), and from a key typed into an
// entry field to its pels on the screen of a private Xvfb.
#include <benchmark/benchmark.h>

#include "controls/controls.h"
#include "controls/dialog_template.h"
#include "pm/testing_hooks.h"
#include "pm/win.h"
#include "shell/launchpad_windows.h"
#include "tests/display/xvfb_server.h"
#include "wps/wps.h"

namespace {

// Clicks a second apart on the input clock, so that none pairs into a double click.
void Click(HWND hwnd, int button, LONG x, LONG y) {
  static ULONG clock = 1000000;
  clock += 1000;
  pmhost::InjectButtonAt(hwnd, button, true, x, y, clock);
  pmhost::InjectButtonAt(hwnd, button, false, x, y, clock + 50);
}

void BM_SettingsToPaintedNotebook(benchmark::State& state) {
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
  HAB hab = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(hab, 0);
  auto* object = static_cast<WPLaunchPad*>(somNewObject(WPLaunchPadNewClass(1, 2)));
  shell::LaunchPadWindows windows = shell::OpenLaunchPad(hab, object, "LaunchPad");
  pmhost::ProcessPendingMessages();
  for (auto _ : state) {
    state.PauseTiming();
    Click(windows.pad, 2, 20, 10);
    pmhost::ProcessPendingMessages();
    state.ResumeTiming();
    // The menu's upper item; the notebook and both pages are made and painted.
    Click(windows.menu, 1, 10, shell::kMenuItemHeight * 2 - 10);
    pmhost::ProcessPendingMessages();
    state.PauseTiming();
    if (!shell::SettingsWindow()) {
      state.SkipWithError("no settings notebook");
      break;
    }
    shell::CloseSettings();
    pmhost::ProcessPendingMessages();
    state.ResumeTiming();
  }
  WinDestroyWindow(windows.drawer);
  WinDestroyWindow(windows.menu);
  WinDestroyWindow(windows.pad);
  somFreeObject(object);
  WinDestroyMsgQueue(queue);
}
BENCHMARK(BM_SettingsToPaintedNotebook)->Unit(benchmark::kMillisecond);

void BM_KeyToPelsOnX(benchmark::State& state) {
  XvfbServer server;
  if (server.name().empty()) {
    state.SkipWithError("Xvfb is not available");
    return;
  }
  setenv("DISPLAY", server.name().c_str(), 1);
  std::string error;
  if (pmhost::StartDisplay(pmhost::DisplayKind::kX11, &error) != pmhost::DisplayKind::kX11) {
    state.SkipWithError(error.c_str());
    return;
  }
  HAB hab = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(hab, 0);
  pmhost::DialogTemplate tmpl;
  tmpl.frame = pmhost::VisibleDialogItem(1, 1, 0, 100, 100, 180, 60, "typing");
  tmpl.items = {
      pmhost::VisibleDialogItem(6, 2, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 20, 20, 140, 8)};
  HWND dialog = pmhost::CreateDialogFromTemplate(HWND_DESKTOP, NULLHANDLE, nullptr, tmpl, nullptr);
  HWND field = WinWindowFromID(dialog, 2);
  WinSendMsg(field, EM_SETTEXTLIMIT, 256, 0);
  WinSetFocus(HWND_DESKTOP, field);
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  bool type = true;
  for (auto _ : state) {
    // A character, then Backspace: the text stays short and every key changes pels.
    if (type) {
      pmhost::InjectKey(field, KC_CHAR, 'm', 0);
    } else {
      pmhost::InjectKey(field, KC_VIRTUALKEY, 0, VK_BACKSPACE);
    }
    type = !type;
    pmhost::ProcessPendingMessages();
    pmhost::SettleDisplay();
  }
  WinDestroyWindow(dialog);
  WinDestroyMsgQueue(queue);
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
}
BENCHMARK(BM_KeyToPelsOnX)->Unit(benchmark::kMicrosecond);

}  // namespace
