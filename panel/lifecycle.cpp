// The panel's lifecycle in the LaunchPad's drawer: the first attach, the detach when the panel
// window goes away, the bare panel window after a detach, and the full re-attach after that.
#include "panel/lifecycle.h"

#include "mail/mail.h"
#include "metrics/metrics.h"
#include "panel/drawer_placement.h"
#include "panel/help_instance.h"
#include "panel/library_module.h"
#include "panel/panel.h"
#include "pm/win.h"
#include "render/render.h"
#include "resources/resource_ids.h"
#include "settings/library_files.h"
#include "settings/settings.h"

namespace {

constexpr char kDrawerTitle[] = "the system Lumaris";
constexpr const auto& kPanelFont = pmhost::kDialogFont;

void CreatePanelWindow(HWND drawerWindow) {
  const HWND panel = WinCreateWindow(drawerWindow, WC_STATIC, "", WS_VISIBLE, 0, 0, 0, 0,
                                     drawerWindow, HWND_TOP, PANEL_WINDOW_ID, nullptr, nullptr);
  PanelWindowValue.store(panel.value, std::memory_order_release);
}

void SetPanelFont() {
  WinSetPresParam(PanelWindow(), PP_FONTNAMESIZE, sizeof kPanelFont, kPanelFont);
}

void SubclassPanelWindow() {
  WinSubclassWindow(PanelWindow(), &PanelWindowProc);
}

// What the loaded settings give the mail watcher and the drawer layout, before the update thread
// starts; neither follows the pages' changes before the library is loaded again.
void TakeLoadedSettings(const LoadedSettings& loaded) {
  MailStartDelay.store(loaded.mailStartDelay, std::memory_order_relaxed);
  ClockWindowShown.store(loaded.clockWindowShown, std::memory_order_relaxed);
}

void FirstAttach(HWND drawerWindow) {
  CurrentAttachState.store(ATTACH_RUNNING, std::memory_order_relaxed);
  // The path under which the class library was registered; without one the panel runs all the
  // same, with nowhere to keep its settings.
  SetClassFilePath(LumarisClassFile());
  TakeLoadedSettings(LoadSettings());
  LinkMailToClock();
  CreatePanelWindow(drawerWindow);
  StartUpAndCalibrate(PanelWindow());
  SubclassPanelWindow();
  CreateClockWindow(drawerWindow);
  PrepareClockFont();
  StartUpdateThread();
  FollowMailboxSettings();
  WinSetWindowText(drawerWindow, kDrawerTitle);
}

// A drawer handed over after a detach gets a panel window that paints but does nothing else.
void BarePanel(HWND drawerWindow) {
  CreatePanelWindow(drawerWindow);
  SetPanelFont();
  SubclassPanelWindow();
}

void FullReattach(HWND drawerWindow) {
  CurrentAttachState.store(ATTACH_RUNNING, std::memory_order_relaxed);
  CreatePanelWindow(drawerWindow);
  SetPanelFont();
  CreateClockWindow(drawerWindow);
  SubclassPanelWindow();
  ResumeUpdateThread();
  FollowMailboxSettings();
  WinSetWindowText(drawerWindow, kDrawerTitle);
}

void Detach() {
  CurrentAttachState.store(ATTACH_PAUSED, std::memory_order_relaxed);
  // The update thread stops at the top of a cycle, so it holds no lock and no presentation space
  // and will not draw into the clock bitmap released below. One stuck in a file system that does
  // not answer is not waited for: it changes nothing more, so the save and the release below
  // meet nothing of it, and the shell's end goes on.
  PauseUpdateThread();
  EndMailNoticeForDetach();
  StopFollowingMailbox();
  SaveSettings();
  DestroyClockBitmap();
  DestroyHelpInstance();
}

void PaintPanel(HWND hwnd) {
  // The gauge lock comes before the presentation space, as on the update thread.
  std::lock_guard lock(GaugeLock);
  const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  RedrawMask.store(REDRAW_ALL, std::memory_order_relaxed);
  DrawGauges(hps);
  WinEndPaint(hps);
}

void PanelWindowDestroyed(HWND hwnd) {
  switch (CurrentAttachState.load(std::memory_order_relaxed)) {
    case ATTACH_RUNNING:
      // Only the running panel's own window detaches it: a bare panel window left over in an
      // earlier drawer may go away while a later drawer holds the running panel.
      if (hwnd == PanelWindow()) Detach();
      break;
    case ATTACH_PAUSED:
      CurrentAttachState.store(ATTACH_RESUMABLE, std::memory_order_relaxed);
      break;
    default:
      break;
  }
}

}  // namespace

void DrawerHandedOver(ULONG drawer, HWND drawerWindow) {
  if (drawer != 0 || !drawerWindow) return;
  switch (CurrentAttachState.load(std::memory_order_relaxed)) {
    case ATTACH_NONE:
      FirstAttach(drawerWindow);
      break;
    case ATTACH_PAUSED:
      BarePanel(drawerWindow);
      break;
    case ATTACH_RESUMABLE:
      FullReattach(drawerWindow);
      break;
    default:
      break;
  }
}

MRESULT PanelWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      PaintPanel(hwnd);
      return 0;
    case WM_BUTTON1DBLCLK:
      // The double click belongs to the panel; nothing behind it should see it.
      ShowHelpPanel(HELP_PANEL_GAUGES);
      return 0;
    case WM_DESTROY:
      PanelWindowDestroyed(hwnd);
      break;
    default:
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
