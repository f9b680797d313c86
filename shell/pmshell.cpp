// The Workplace Shell stand-in: shows a LaunchPad whose class may be replaced by a registered one,
// and calls the class's methods at the moments of a LaunchPad's life.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "kernel/doscalls.h"
#include "pm/win.h"
#include "shell/display_choice.h"
#include "shell/launchpad_class.h"
#include "shell/launchpad_windows.h"
#include "shell/panel_figures.h"
#include "shell/shell_options.h"
#include "shell/shutdown_watcher.h"
#include "shell/summary_journal.h"
#include "som/som.h"
#include "wps/wps.h"

namespace {

void Complain(const std::string& message) {
  std::fprintf(stderr, "pmshell: %s\n", message.c_str());
}

// The shell's end, in the order that lets the class finish its work: the picture is taken while
// everything still shows, then the drawer goes (its children get WM_DESTROY, so a class can
// detach and save), then the pad.
bool CloseLaunchPad(const shell::LaunchPadWindows& windows, const std::string& snapshotFile) {
  bool ok = true;
  if (!snapshotFile.empty()) {
    // Paints still waiting (a shell told to end at once has not run them yet) belong in it.
    pmhost::ProcessPendingMessages();
    HWND shown[] = {windows.pad, windows.drawer};
    std::string error;
    if (!pmhost::WriteSnapshot(shown, 2, snapshotFile.c_str(), &error)) {
      Complain("cannot write the snapshot " + snapshotFile + ": " + error);
      ok = false;
    }
  }
  shell::CloseSettings();
  WinDestroyWindow(windows.drawer);
  WinDestroyWindow(windows.menu);
  WinDestroyWindow(windows.pad);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: whatever the start does, and however long it takes, SIGTERM and SIGINT end it.
  shell::ShutdownWatcher watcher;
  // One malloc arena for all threads: the display and update threads allocate little and
  // seldom, and an arena of their own each would keep about 100 kB more resident for it.
  mallopt(M_ARENA_MAX, 1);
  // A display whose server has gone must not end the shell by a write into its dead socket:
  // the display notices the loss and the shell ends in order.
  signal(SIGPIPE, SIG_IGN);
  std::string error;
  auto options = shell::ParseShellOptions(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "pmshell: %s\n%s", error.c_str(), shell::kUsage);
    return 2;
  }
  if (options->help) {
    std::fputs(shell::kUsage, stdout);
    std::fputs("\n", stdout);
    std::fputs(shell::kHelp, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("pmshell (Lumaris) %s, host platform %s\n", LUMARIS_VERSION,
                pmhost::PlatformVersion());
    return 0;
  }
  // Before any other thread starts: the update thread reaches the home through the drive map.
  if (!pmhost::SettleHomeDirectory(&error)) {
    Complain(error);
    return 1;
  }
  // Made before any thread starts: it may name the journal for the whole process.
  std::optional<shell::SummaryJournal> summary;
  if (options->summary) summary.emplace();
  if (!options->machineFile.empty() &&
      !pmhost::UseSimulatedMachine(options->machineFile.c_str(), &error)) {
    Complain(error);
    return 1;
  }
  SOM_TraceLevel = options->traceLevel;
  std::optional<shell::DisplayChoice> displays =
      shell::ChooseDisplays(options->headless, std::getenv("PMSHELL_DISPLAY"),
                            std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), &error);
  std::string notice;
  if (!displays || !shell::StartChosenDisplay(*displays, &error, &notice)) {
    Complain(error);
    return 2;
  }
  if (!notice.empty()) Complain(notice);

  HAB hab = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(hab, 0);

  std::string problem;
  SOMClass* launchPadClass = shell::LoadLaunchPadClass(&problem);
  if (!problem.empty()) Complain(problem);
  auto* launchPad = static_cast<WPLaunchPad*>(somNewObject(launchPadClass));
  if (!launchPad) {
    Complain("cannot create the LaunchPad object");
    return 1;
  }
  // Like any object of the desktop, the LaunchPad is made after its class's style and title are
  // asked for; the title names the pad.
  _wpclsQueryStyle(launchPadClass);
  shell::LaunchPadWindows windows =
      shell::OpenLaunchPad(hab, launchPad, _wpclsQueryTitle(launchPadClass));
  // Up: from the drawer's handing over on, the class keeps what an end in order saves, so the
  // shell ends in order.
  watcher.EndThrough(queue, options->seconds);
  _wpSetDrawerHWND(launchPad, 0, windows.drawer);
  _wpRefreshDrawer(launchPad, 0);

  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
    if (!shell::HandleMoveInput(qmsg)) WinDispatchMsg(hab, &qmsg);
  }
  const bool ok = CloseLaunchPad(windows, options->snapshotFile);
  // The object outlives its windows on purpose: a class may still look at it while they go.
  somFreeObject(launchPad);
  WinDestroyMsgQueue(queue);
  WinTerminate(hab);
  if (summary) {
    std::fputs(shell::FormatPanelFigures(shell::ReadPanelFigures(summary->Read())).c_str(), stdout);
  }
  return ok ? 0 : 1;
}
