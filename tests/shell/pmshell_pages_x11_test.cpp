// pmshell with the real class library on a private Xvfb, driven as a user would: the object's
// Settings, its "~Clock" tab, a click on "seconds", F1 on the "~eMail" page, the notebook closed
// and the shell ended; the settings file beside the library then has the seconds switched off.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "controls/controls.h"
#include "display/shown_windows.h"
#include "display/window_manager_close.h"
#include "display/xvfb_server.h"
#include "pm/win.h"
#include "shell/end_to_end.h"
#include "shell/launchpad_windows.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"
#include "testclass/wait_until.h"

namespace {

namespace fs = std::filesystem;
using shell_e2e::ItemMiddle;
using shell_e2e::ReadFile;

constexpr int kScreenHeight = 1024;
constexpr int kNotebookWidth = 420, kNotebookHeight = 300;
constexpr char kHelpTitle[] = "the system Lumaris - online hints";

class PmshellPagesOnX : public testing::Test {
 protected:
  void SetUp() override {
    if (server_.name().empty()) GTEST_SKIP() << "Xvfb is not available";
    bin_ = std::getenv("LUMARIS_BIN_DIR");
    machine_ = shell_e2e::InstallPanel(root_, bin_, Env());
    ASSERT_FALSE(machine_.empty());
    x_ = XOpenDisplay(server_.name().c_str());
    ASSERT_NE(x_, nullptr);
    // A window may go between listing it and asking about it; that is no failure here.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  }
  void TearDown() override {
    if (x_ != nullptr) XCloseDisplay(x_);
  }

  std::map<std::string, std::string> Env() const {
    return {{"PMSHELL_HOME", root_ / "home"},
            {"PMSHELL_MACHINE", machine_},
            {"DISPLAY", server_.name()},
            {"PMSHELL_SCALE", "1"},
            {"PMSHELL_JOURNAL", root_ / "journal"}};
  }

  void Xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/env", "xdotool"});
    EXPECT_EQ(testing_process::Run(args, root_.path(), Env()).exitStatus, 0) << args[2];
  }

  // A click at a desktop pel (origin lower left).
  void ClickAt(int x, int y, int button = 1) const {
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(kScreenHeight - y), "click",
             std::to_string(button)});
  }

  bool JournalShows(const std::string& text, const std::string& start = "text ") const {
    return shell_e2e::JournalShows(root_ / "journal", text, start);
  }

  static bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  }

  XvfbServer server_;
  testing_scratch::ScratchDir root_;
  std::string bin_, machine_;
  ::Display* x_ = nullptr;
};

TEST_F(PmshellPagesOnX, SecondsClickedOffIsSavedAndF1OnTheEMailPageShowsItsHelp) {
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
  WinInitialize(0);
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Env());
  const ShownWindow pad = WaitForShown(x_, [](const ShownWindow& w) {
    return w.width == shell::kPadWidth && w.height == shell::kPadHeight;
  });
  ASSERT_NE(pad.id, 0u);
  const int padX = pad.x, padY = kScreenHeight - pad.y - pad.height;

  // The pad's menu opens where it is clicked; "Settings" is its first item, clicked once the
  // menu is shown.
  const ShownWindow menu = ClickUntilShown(
      x_, [&] { ClickAt(padX + 20, padY + 10, 3); },
      [](const ShownWindow& w) {
        return w.width == shell::kMenuWidth && w.height == 2 * shell::kMenuItemHeight;
      });
  ASSERT_NE(menu.id, 0u);
  ClickAt(menu.x + 10, kScreenHeight - menu.y - shell::kMenuItemHeight / 2);
  const ShownWindow settings =
      WaitForShown(x_, [](const ShownWindow& w) { return EndsWith(w.title, " - Settings"); });
  ASSERT_NE(settings.id, 0u);
  ASSERT_TRUE(JournalShows("\"eMail\""));

  // The notebook fills the settings window; its tabs stand on the right, one under the other:
  // ~LaunchPad, ~Clock, ~eMail, ~General. Pages start at (5, 5).
  ASSERT_EQ(settings.width, kNotebookWidth);
  ASSERT_EQ(settings.height, kNotebookHeight);
  const int left = settings.x, bottom = kScreenHeight - settings.y - settings.height;
  const int tabX = left + kNotebookWidth - 14, firstTabY = bottom + kNotebookHeight - 4 - 10;
  ClickAt(tabX, firstTabY - 21);
  ASSERT_TRUE(JournalShows("\"seconds\""));
  const POINTL seconds = ItemMiddle(20, 99, 140, 10);
  ClickAt(left + 5 + seconds.x, bottom + 5 + seconds.y);

  ClickAt(tabX, firstTabY - 2 * 21);
  ASSERT_TRUE(JournalShows("\"mailreader to start\""));
  const POINTL undo = ItemMiddle(10, 5, 40, 14);
  ClickAt(left + 5 + undo.x, bottom + 5 + undo.y);
  Xdotool({"key", "F1"});
  EXPECT_NE(WaitForTitle(x_, kHelpTitle).id, 0u);
  // The viewer (window id 0xFF00) shows the eMail page's panel.
  EXPECT_TRUE(JournalShows("\"The eMail page\"", "text 65280 "));

  // Closing the notebook closes the Clock page, which ends the help and its viewer.
  SendWindowManagerClose(x_, settings.id);
  EXPECT_TRUE(WaitUntilNoneShown(x_, [](const ShownWindow& w) {
    return EndsWith(w.title, " - Settings") || w.title == kHelpTitle;
  }));

  shell.Signal(SIGTERM);
  auto result = shell.Finish();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::string saved = ReadFile(root_ / "PANEL/wplumars.cfg");
  ASSERT_EQ(saved.size(), 546u) << result.err;
  // The flags follow signature, version, revision and record size, least significant byte first.
  const unsigned flags = static_cast<unsigned char>(saved[14]);
  EXPECT_EQ(flags & 0x01, 0x01u) << "the clock stays";
  EXPECT_EQ(flags & 0x02, 0u) << "the seconds are off";
}

}  // namespace
