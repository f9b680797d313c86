// The Help Manager on the headless display, with the library's own help file and tables:
// creating a help instance and showing a panel (file read, parse, layout, paint), and following
// a link in the viewer (the click, the layout and the paint of the next panel).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "help/helpmgr.h"
#include "help/testing_hooks.h"
#include "kernel/doscalls.h"
#include "pm/testing_hooks.h"

namespace {

constexpr USHORT kHelpTableId = 4096;
constexpr USHORT kOverviewPanel = 1000;
constexpr USHORT kGaugePanel = 1100;
constexpr USHORT kClockPagePanel = 1200;

// Loads wplumars.dll and makes its folder, which holds wplumars.hlp, the current directory.
HMODULE PrepareLibrary() {
  static HMODULE module = [] {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    std::string os2;
    HMODULE loaded;
    char failName[256] = {};
    if (!pmhost::LinuxToOs2Path(WPLUMARS_DLL, &os2) ||
        DosLoadModule(failName, sizeof failName, os2.c_str(), &loaded) != NO_ERROR) {
      return HMODULE{};
    }
    std::string dir = os2.substr(0, os2.rfind('\\'));
    DosSetDefaultDisk(static_cast<ULONG>((dir[0] | 0x20) - 'a' + 1));
    DosSetCurrentDir(dir.c_str());
    return loaded;
  }();
  return module;
}

HWND CreateInstance() {
  HELPINIT init;
  init.cb = HELPINIT_PLATFORM_SIZE;
  init.phtHelpTable = HELPTABLEFROMID(kHelpTableId);
  init.hmodHelpTableModule = PrepareLibrary();
  init.pszHelpWindowTitle = "the system Lumaris - online hints";
  init.pszHelpLibraryName = "wplumars.hlp";
  return WinCreateHelpInstance(WinInitialize(0), &init);
}

void BM_CreateInstanceAndShowPanel(benchmark::State& state) {
  if (!PrepareLibrary()) {
    state.SkipWithError("wplumars.dll cannot be loaded");
    return;
  }
  for (auto _ : state) {
    HWND instance = CreateInstance();
    WinSendMsg(instance, HM_DISPLAY_HELP, kGaugePanel, HM_RESOURCEID);
    pmhost::ProcessPendingMessages();  // the viewer's paint
    state.PauseTiming();
    if (pmhost::QueryHelpViewer(instance).panel != kGaugePanel) {
      state.SkipWithError("the panel was not shown");
    }
    WinDestroyHelpInstance(instance);
    pmhost::ProcessPendingMessages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateInstanceAndShowPanel)->Unit(benchmark::kMillisecond);

void BM_FollowLink(benchmark::State& state) {
  if (!PrepareLibrary()) {
    state.SkipWithError("wplumars.dll cannot be loaded");
    return;
  }
  HWND instance = CreateInstance();
  WinSendMsg(instance, HM_DISPLAY_HELP, kOverviewPanel, HM_RESOURCEID);
  pmhost::ProcessPendingMessages();
  HWND viewer = pmhost::QueryHelpViewer(instance).viewer;
  for (auto _ : state) {
    POINTL link;
    if (!pmhost::FindHelpLink(viewer, kClockPagePanel, &link)) {
      state.SkipWithError("no link to follow");
      break;
    }
    pmhost::InjectButton(viewer, 1, true, link.x, link.y);
    pmhost::InjectButton(viewer, 1, false, link.x, link.y);
    pmhost::ProcessPendingMessages();  // the click, the layout and the paint
    state.PauseTiming();
    pmhost::InjectKey(viewer, KC_VIRTUALKEY, 0, VK_BACKSPACE);  // back to the overview
    pmhost::ProcessPendingMessages();
    state.ResumeTiming();
  }
  WinDestroyHelpInstance(instance);
}
BENCHMARK(BM_FollowLink)->Unit(benchmark::kMillisecond);

}  // namespace
