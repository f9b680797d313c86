// The panel's lifecycle in real drawers: attach, detach, the bare panel window and the full
// re-attach, counted by their effects on the windows, the settings file and the update thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "mail/mail.h"
#include "mail/mailbox_follow.h"
#include "panel/drawer_placement.h"
#include "panel_fixture.h"
#include "pm/testing_hooks.h"

namespace paneltest {
namespace {

enum class Op {
  kAttach,         // wpSetDrawerHWND(number, drawer) on the first LaunchPad
  kAttachOther,    // the same on a second LaunchPad
  kAttachNull,     // wpSetDrawerHWND(0, null)
  kDestroyDrawer,  // the drawer goes away with its children
};

struct Step {
  Op op;
  int drawer = 0;  // index of the drawer in this sequence
  ULONG number = 0;
  UCHAR state;   // AttachState afterwards
  bool running;  // the update thread exists and runs
  bool saved;    // the settings were written during this step
  bool panel;    // the drawer holds a panel window (attach steps)
  bool clock;    // the drawer holds a clock window (attach steps)
  bool titled;   // the drawer shows the panel's title (attach steps)
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

class LifecycleTest : public PanelTest {};

TEST_F(LifecycleTest, SequencesOfDrawers) {
  const std::vector<Sequence> sequences = {
      {"attach, destroy, attach, destroy, attach",
       {
           {Op::kAttach, 0, 0, ATTACH_RUNNING, true, false, true, true, true},
           {Op::kDestroyDrawer, 0, 0, ATTACH_PAUSED, false, true, false, false, false},
           {Op::kAttach, 1, 0, ATTACH_PAUSED, false, false, true, false, false},
           {Op::kDestroyDrawer, 1, 0, ATTACH_RESUMABLE, false, false, false, false, false},
           {Op::kAttach, 2, 0, ATTACH_RUNNING, true, false, true, true, true},
       }},
      {"other drawer numbers and null windows in every state",
       {
           {Op::kAttach, 0, 1, ATTACH_NONE, false, false, false, false, false},
           {Op::kAttachNull, 0, 0, ATTACH_NONE, false, false, false, false, false},
           {Op::kAttach, 1, 0, ATTACH_RUNNING, true, false, true, true, true},
           {Op::kAttach, 2, 1, ATTACH_RUNNING, true, false, false, false, false},
           {Op::kAttachNull, 0, 0, ATTACH_RUNNING, true, false, false, false, false},
           {Op::kDestroyDrawer, 1, 0, ATTACH_PAUSED, false, true, false, false, false},
           {Op::kAttach, 3, 1, ATTACH_PAUSED, false, false, false, false, false},
           {Op::kAttachNull, 0, 0, ATTACH_PAUSED, false, false, false, false, false},
           {Op::kAttach, 4, 0, ATTACH_PAUSED, false, false, true, false, false},
           {Op::kDestroyDrawer, 4, 0, ATTACH_RESUMABLE, false, false, false, false, false},
           {Op::kAttach, 5, 1, ATTACH_RESUMABLE, false, false, false, false, false},
           {Op::kAttachNull, 0, 0, ATTACH_RESUMABLE, false, false, false, false, false},
           {Op::kAttach, 6, 0, ATTACH_RUNNING, true, false, true, true, true},
       }},
      {"a second object's drawer while running",
       {
           {Op::kAttach, 0, 0, ATTACH_RUNNING, true, false, true, true, true},
           {Op::kAttachOther, 1, 0, ATTACH_RUNNING, true, false, false, false, false},
           {Op::kAttach, 2, 0, ATTACH_RUNNING, true, false, false, false, false},
           {Op::kDestroyDrawer, 1, 0, ATTACH_RUNNING, true, false, false, false, false},
           {Op::kDestroyDrawer, 0, 0, ATTACH_PAUSED, false, true, false, false, false},
       }},
      {"a leftover bare panel window does not detach the running panel",
       {
           {Op::kAttach, 0, 0, ATTACH_RUNNING, true, false, true, true, true},
           {Op::kDestroyDrawer, 0, 0, ATTACH_PAUSED, false, true, false, false, false},
           {Op::kAttach, 1, 0, ATTACH_PAUSED, false, false, true, false, false},
           {Op::kAttach, 2, 0, ATTACH_PAUSED, false, false, true, false, false},
           {Op::kDestroyDrawer, 2, 0, ATTACH_RESUMABLE, false, false, false, false, false},
           {Op::kAttach, 3, 0, ATTACH_RUNNING, true, false, true, true, true},
           {Op::kDestroyDrawer, 1, 0, ATTACH_RUNNING, true, false, false, false, false},
           {Op::kDestroyDrawer, 3, 0, ATTACH_PAUSED, false, true, false, false, false},
       }},
  };

  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    TearDown();
    drawers_.clear();
    objects_.clear();
    SetUp();
    WPLaunchPad* pad = NewLaunchPad();
    WPLaunchPad* otherPad = NewLaunchPad();
    std::vector<HWND> drawers;
    for (int i = 0; i < 7; ++i) drawers.push_back(NewDrawer());

    int index = 0;
    for (const Step& step : sequence.steps) {
      SCOPED_TRACE(::testing::Message() << "step " << index++);
      const HWND drawer = step.op == Op::kAttachNull ? HWND{} : drawers[step.drawer];
      WPLaunchPad* target = step.op == Op::kAttachOther ? otherPad : pad;
      switch (step.op) {
        case Op::kAttach:
        case Op::kAttachOther:
        case Op::kAttachNull:
          _wpSetDrawerHWND(target, step.number, drawer);
          // The LaunchPad itself always hears of the drawer, whatever the panel does.
          EXPECT_EQ(_wpQueryDrawerHWND(target, step.number), drawer);
          if (drawer) {
            EXPECT_EQ(bool(WinWindowFromID(drawer, PANEL_WINDOW_ID)), step.panel);
            EXPECT_EQ(bool(WinWindowFromID(drawer, CLOCK_WINDOW_ID)), step.clock);
            EXPECT_EQ(TextOf(drawer) == kDrawerTitle, step.titled);
          }
          break;
        case Op::kDestroyDrawer:
          WinDestroyWindow(drawer);
          break;
      }
      pmhost::ProcessPendingMessages();
      EXPECT_EQ(CurrentAttachState.load(), step.state);
      EXPECT_EQ(UpdateThreadRunning(), step.running);
      EXPECT_EQ(TakeSave(), step.saved);
    }
  }
}

TEST_F(LifecycleTest, PanelWindowIsAStaticChildWithThePanelFont) {
  WPLaunchPad* pad = NewLaunchPad();
  // The first attach and a full re-attach both give the panel window its font.
  for (int attach = 0; attach < 2; ++attach) {
    const HWND drawer = NewDrawer();
    _wpSetDrawerHWND(pad, 0, drawer);
    const HWND panel = WinWindowFromID(drawer, PANEL_WINDOW_ID);
    ASSERT_TRUE(panel);
    EXPECT_EQ(PanelWindow(), panel);
    EXPECT_EQ(WinQueryWindow(panel, QW_PARENT), drawer);
    char font[32] = {};
    EXPECT_EQ(WinQueryPresParam(panel, PP_FONTNAMESIZE, sizeof font, font), 7u);
    EXPECT_STREQ(font, "8.Helv");
    EXPECT_TRUE(WinIsWindowVisible(panel));

    WinDestroyWindow(drawer);
    const HWND bare = NewDrawer();
    _wpSetDrawerHWND(pad, 0, bare);
    WinDestroyWindow(bare);
  }
}

TEST_F(LifecycleTest, APaintRedrawsTheWholePanel) {
  WPLaunchPad* pad = NewLaunchPad();
  const HWND drawer = NewDrawer();
  _wpSetDrawerHWND(pad, 0, drawer);
  _wpRefreshDrawer(pad, 0);
  PauseUpdateThread();
  pmhost::ProcessPendingMessages();

  // The bars changed, but nothing in the mask says so: only a full redraw shows them.
  CpuScale = 10;
  RedrawMask = 0;
  WinInvalidateRect(PanelWindow(), nullptr, FALSE);
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(RedrawMask.load(), REDRAW_ALL);
  const RECTL& top = PanelLayout.CpuBars[CPU_BAR_COUNT - 1].bar;
  EXPECT_EQ(
      pmhost::ReadPel(PanelWindow(), (top.xLeft + top.xRight) / 2, (top.yBottom + top.yTop) / 2),
      0xFF0000);
}

// Without a whole path the panel runs all the same, with nowhere to save its settings.
TEST_F(LifecycleTest, TheClassFilePathComesFromTheRegistryOrStaysEmpty) {
  const std::string registered = "c:\\lumaris\\wplumars.dll";
  const std::string tooLong = "c:\\" + std::string(CLASS_FILE_PATH_SIZE, 'x') + "\\wplumars.dll";
  struct Case {
    const char* what;
    std::string registryLine;
    std::string classFilePath;
    const char* settingsFile;
    bool saved;
  } cases[] = {
      {"registered", "WPLumaris = " + registered, registered, "c:\\lumaris\\wplumars.cfg", true},
      {"not registered", "", "", "", false},
      {"a path longer than the buffer", "WPLumaris = " + tooLong, "", "", false},
  };
  const std::filesystem::path classes = root_ / "home" / "classes";
  WPLaunchPad* pad = NewLaunchPad();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(classes) << "[classes]\n" << c.registryLine << "\n";
    ResetPanelForTest();
    ResetSettingsForTest();
    const HWND drawer = NewDrawer();
    _wpSetDrawerHWND(pad, 0, drawer);
    EXPECT_EQ(CurrentAttachState.load(), ATTACH_RUNNING);
    // The library's path stays as registered; the settings file lies beside it.
    EXPECT_EQ(CompanionFiles.classFilePath, c.classFilePath);
    EXPECT_EQ(CompanionFiles.settings, c.settingsFile);
    EXPECT_EQ(TextOf(drawer), kDrawerTitle);
    WinDestroyWindow(drawer);
    EXPECT_EQ(CurrentAttachState.load(), ATTACH_PAUSED);
    EXPECT_EQ(TakeSave(), c.saved);
  }
  std::ofstream(classes) << "[classes]\nWPLumaris = " << registered << "\n";
}

// The loaded settings give the mail watcher its start delay and the drawer layout its clock
// window, at the first attach.
TEST_F(LifecycleTest, TheFirstAttachHandsOnWhatTheSettingsSay) {
  struct Case {
    const char* what;
    bool file;
    ULONG flags;
    LONG delayMinutes;
    bool clockShown;
    ULONG startDelay;
  } cases[] = {
      {"no settings file", false, 0, 0, true, 120000},
      {"seconds only, three minutes", true, SHOW_SECONDS, 3, false, 180000},
      {"mail only, no delay", true, WATCH_MAIL, 0, true, 0},
  };
  WPLaunchPad* pad = NewLaunchPad();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetPanelForTest();
    ResetSettingsForTest();
    ClockWindowShown = !c.clockShown;
    MailStartDelay = 1;
    if (c.file) {
      // The record's header, the flags and the delay; the rest keeps its empty values.
      unsigned char record[22] = {'q', 'x', 't', 0, 3, 0, 0, 0, 0, 0, 0x24, 0x02, 0, 0};
      std::memcpy(record + 14, &c.flags, 4);
      std::memcpy(record + 18, &c.delayMinutes, 4);
      std::ofstream(SettingsFile(), std::ios::binary)
          .write(reinterpret_cast<const char*>(record), sizeof record);
    }
    const HWND drawer = NewDrawer();
    _wpSetDrawerHWND(pad, 0, drawer);
    EXPECT_EQ(ClockWindowShown.load(), c.clockShown);
    EXPECT_EQ(MailStartDelay.load(), c.startDelay);
    WinDestroyWindow(drawer);
    TakeSave();
  }
}

TEST_F(LifecycleTest, DoubleClickOnThePanelIsNotPassedOn) {
  WPLaunchPad* pad = NewLaunchPad();
  const HWND drawer = NewDrawer();
  _wpSetDrawerHWND(pad, 0, drawer);
  EXPECT_EQ(WinSendMsg(PanelWindow(), WM_BUTTON1DBLCLK, MPFROM2SHORT(5, 5), 0), 0u);
  EXPECT_EQ(CurrentAttachState.load(), ATTACH_RUNNING);
}

// The drawer as the LaunchPad leaves it is 200 x 80; the layout is set directly so that the
// figures do not depend on the font.
TEST_F(LifecycleTest, RefreshPlacesThePanelInTheDrawer) {
  WPLaunchPad* pad = NewLaunchPad();
  const HWND drawer = NewDrawer();
  _wpSetDrawerHWND(pad, 0, drawer);
  // Held, so that no cycle takes the repaint request before it is looked at.
  PauseUpdateThread();
  PanelLayout.PanelRect = RECTL{0, 0, 165, 67};
  PanelLayout.PanelHeight = 68;

  struct Case {
    bool clockShown;
    SIZEL drawer;
    POINTL panel;
  } cases[] = {{true, {446, 80}, {266, 6}}, {false, {370, 80}, {194, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clockShown ? "with the clock" : "without the clock");
    ClockWindowShown = c.clockShown;
    RepaintAllPending = 0;
    _wpRefreshDrawer(pad, 0);
    SWP swp;
    WinQueryWindowPos(drawer, &swp);
    EXPECT_EQ(swp.cx, c.drawer.cx);
    EXPECT_EQ(swp.cy, c.drawer.cy);
    EXPECT_EQ(swp.x, 0);
    EXPECT_EQ(swp.y, 100);
    WinQueryWindowPos(PanelWindow(), &swp);
    EXPECT_EQ((POINTL{swp.x, swp.y}), c.panel);
    EXPECT_EQ(swp.cx, 166);
    EXPECT_EQ(swp.cy, 68);
    EXPECT_EQ(RepaintAllPending.load(), 1u);
  }
  // The clock window went to its place and was shown in the first case.
  const HWND clock = WinWindowFromID(drawer, CLOCK_WINDOW_ID);
  SWP swp;
  WinQueryWindowPos(clock, &swp);
  EXPECT_EQ((POINTL{swp.x, swp.y}), (POINTL{194, 8}));
  EXPECT_TRUE(WinIsWindowVisible(clock));
}

TEST_F(LifecycleTest, RefreshOutsideTheRunningPanelOrOfAnotherDrawerPlacesNothing) {
  WPLaunchPad* pad = NewLaunchPad();
  const HWND first = NewDrawer();
  _wpSetDrawerHWND(pad, 1, first);
  _wpRefreshDrawer(pad, 1);  // another drawer number, before any attach
  _wpSetDrawerHWND(pad, 0, first);
  PanelLayout.PanelRect = RECTL{0, 0, 165, 67};
  _wpRefreshDrawer(pad, 1);  // another drawer number while running
  SWP swp;
  WinQueryWindowPos(PanelWindow(), &swp);
  EXPECT_EQ(swp.cx, 0);

  WinDestroyWindow(first);
  const HWND bare = NewDrawer();
  _wpSetDrawerHWND(pad, 0, bare);
  _wpRefreshDrawer(pad, 0);  // paused: the bare panel window is never placed
  WinQueryWindowPos(WinWindowFromID(bare, PANEL_WINDOW_ID), &swp);
  EXPECT_EQ(swp.cx, 0);
  EXPECT_EQ(swp.cy, 0);
}

// The IMAP watcher that the mailbox field asks for runs while the panel runs: it starts at the
// first attach and at a full re-attach, and a detach stops it before the settings are saved.
TEST_F(LifecycleTest, TheImapWatcherLivesFromAttachToDetach) {
  // Nothing listens there and no Secret Service answers: the watcher fails at once, and runs.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  std::string record(SETTINGS_FILE_SIZE, '\0');
  const unsigned char header[14] = {'q', 'x', 't', 0, 3, 0, 0, 0, 0, 0, 0x24, 0x02, 0, 0};
  std::memcpy(record.data(), header, sizeof header);
  record[14] = static_cast<char>(WATCH_MAIL);
  const std::string field = "imaps://me@127.0.0.1:1/INBOX";
  std::memcpy(record.data() + 34, field.data(), field.size());
  std::ofstream(SettingsFile(), std::ios::binary) << record;

  WPLaunchPad* pad = NewLaunchPad();
  const struct {
    bool destroy;  // the drawer goes away, else a new one is handed over
    UCHAR state;
    bool watching;
  } steps[] = {
      {false, ATTACH_RUNNING, true},   {true, ATTACH_PAUSED, false},  {false, ATTACH_PAUSED, false},
      {true, ATTACH_RESUMABLE, false}, {false, ATTACH_RUNNING, true}, {true, ATTACH_PAUSED, false},
  };
  HWND drawer{};
  testing::internal::CaptureStderr();
  for (const auto& step : steps) {
    SCOPED_TRACE(static_cast<int>(&step - steps));
    if (step.destroy) {
      WinDestroyWindow(drawer);
    } else {
      drawer = NewDrawer();
      _wpSetDrawerHWND(pad, 0, drawer);
    }
    pmhost::ProcessPendingMessages();
    EXPECT_EQ(CurrentAttachState.load(), step.state);
    EXPECT_EQ(AskImapNow(), step.watching);
  }
  testing::internal::GetCapturedStderr();
  TakeSave();
}

}  // namespace
}  // namespace paneltest
