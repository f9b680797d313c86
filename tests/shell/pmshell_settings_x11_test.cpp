// pmshell on a private Xvfb, driven as a user would: a right click on the pad, "Settings", a
// name typed into the notebook's title field, and the window manager's close of the notebook,
// after which the shell still runs. What the shell shows is read from its drawing journal.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <signal.h>

#include <cstdlib>
#include <string>

#include "display/shown_windows.h"
#include "display/window_manager_close.h"
#include "display/xvfb_server.h"
#include "shell/launchpad_windows.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/wait_until.h"

namespace {

using testing_scratch::ReadText;

void Xdotool(const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

// A click at a pixel of a shown window, counted from its top left as X counts.
void ClickIn(const ShownWindow& w, int x, int y, int button = 1) {
  Xdotool("mousemove --sync " + std::to_string(w.x + x) + " " + std::to_string(w.y + y) +
          " click " + std::to_string(button));
}

class PmshellOnX : public testing::Test {
 protected:
  void SetUp() override {
    if (server_.name().empty()) GTEST_SKIP() << "Xvfb is not available";
    setenv("DISPLAY", server_.name().c_str(), 1);
    x_ = XOpenDisplay(server_.name().c_str());
    ASSERT_NE(x_, nullptr);
    // A window may go between listing it and asking its name; that is no failure here.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  }
  void TearDown() override {
    if (x_ != nullptr) XCloseDisplay(x_);
  }

  // Waits until the journal holds a line with `text`.
  bool JournalShows(const std::string& text) {
    return testing_wait::WaitUntil(
        [&] { return ReadText(root_ / "journal").find(text) != std::string::npos; });
  }

  // The pad's menu opens where the pad was clicked; "Settings" is its first item. The click on
  // the item waits for the menu to be shown, and the notebook is waited for under `title`.
  ShownWindow OpenSettingsFromThePadsMenu(const std::string& title) {
    const ShownWindow pad = WaitForShown(x_, [](const ShownWindow& w) {
      return w.width == shell::kPadWidth && w.height == shell::kPadHeight;
    });
    EXPECT_NE(pad.id, 0u) << "the pad is shown";
    const ShownWindow menu = ClickUntilShown(
        x_, [&] { ClickIn(pad, 20, 26, 3); },
        [](const ShownWindow& w) {
          return w.width == shell::kMenuWidth && w.height == 2 * shell::kMenuItemHeight;
        });
    EXPECT_NE(menu.id, 0u) << "the menu is shown";
    if (menu.id != 0) ClickIn(menu, 10, shell::kMenuItemHeight / 2);
    return WaitForTitle(x_, title);
  }

  XvfbServer server_;
  ::Display* x_ = nullptr;
  testing_scratch::ScratchDir root_;
};

TEST_F(PmshellOnX, SettingsOpensTheNotebookThatEditsThePadAndClosesWithoutEndingTheShell) {
  std::string bin = std::getenv("LUMARIS_BIN_DIR");
  testing_process::Process shell(
      {bin + "/pmshell"}, root_.path(),
      {{"PMSHELL_HOME", root_ / "home"}, {"PMSHELL_JOURNAL", root_ / "journal"}});
  ASSERT_TRUE(JournalShows("text 0 6 6 -1 \"LaunchPad\""));

  const ShownWindow settings = OpenSettingsFromThePadsMenu("LaunchPad - Settings");
  ASSERT_NE(settings.id, 0u);
  // The notebook (window id 1) draws its second tab.
  ASSERT_TRUE(JournalShows("\"General\""));

  // The notebook is 420 x 300; its second tab is the "~General" page, whose title field sits
  // at the top of the page (X's rows from the top: the page starts 5 pels down).
  const int height = settings.height;
  ClickIn(settings, 406, height - (296 - 21 - 10));
  ClickIn(settings, 160, 5 + 16);
  Xdotool("key End");
  Xdotool("type ' X'");
  EXPECT_TRUE(JournalShows("text 0 6 6 -1 \"LaunchPad X\""));

  SendWindowManagerClose(x_, settings.id);
  EXPECT_TRUE(WaitUntilNoneShown(
      x_, [](const ShownWindow& w) { return w.title == "LaunchPad - Settings"; }));

  // The shell goes on: its menu opens the notebook again, now under the new title.
  EXPECT_NE(OpenSettingsFromThePadsMenu("LaunchPad X - Settings").id, 0u);
  shell.Signal(SIGTERM);
  auto result = shell.Finish();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
}

}  // namespace
