// pmshell with the real class library on a private Xvfb, driven as a user would: the object's
// Settings, its "~Clock" tab, a click on "seconds", F1 on the "~eMail" page, the notebook closed
// and the shell ended; the settings file beside the library then has the seconds switched off.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "controls/controls.h"
#include "display/window_manager_close.h"
#include "display/xvfb_server.h"
#include "pm/win.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr int kNotebookWidth = 420, kNotebookHeight = 300;
constexpr char kHelpTitle[] = "the system Lumaris - online hints";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PmshellPagesOnX : public testing::Test {
 protected:
  void SetUp() override {
    if (server_.name().empty()) GTEST_SKIP() << "Xvfb is not available";
    bin_ = std::getenv("LUMARIS_BIN_DIR");
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "PANEL");
    fs::copy_file(bin_ + "/wplumars.dll", root_ / "PANEL/wplumars.dll");
    fs::copy_file(bin_ + "/wplumars.hlp", root_ / "PANEL/wplumars.hlp");
    machine_ = testing_machine::WriteMachineFile(root_ / "machine", root_.path());
    auto registered = testing_process::Run({bin_ + "/setclass", "-r"}, root_ / "PANEL", Env());
    ASSERT_NE(registered.out.find("replaced LaunchPad with Lumaris !"), std::string::npos);
  }

  std::map<std::string, std::string> Env() const {
    return {{"PMSHELL_HOME", root_ / "home"},
            {"PMSHELL_MACHINE", machine_},
            {"DISPLAY", server_.name()},
            {"PMSHELL_SCALE", "1"},
            {"PMSHELL_JOURNAL", root_ / "journal"}};
  }

  std::string Xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/env", "xdotool"});
    auto result = testing_process::Run(args, root_.path(), Env());
    // A search that finds nothing ends with status 1; the callers wait and ask again.
    if (args[2] != "search") {
      EXPECT_EQ(result.exitStatus, 0) << args[2];
    }
    return result.out;
  }

  // A click at a desktop pel (origin lower left).
  void ClickAt(int x, int y, int button = 1) const {
    Xdotool({"mousemove", std::to_string(x), std::to_string(kScreenHeight - y), "click",
             std::to_string(button)});
  }

  // The first shown top-level window whose title matches the pattern, waiting for it.
  std::string WaitForWindow(const std::string& pattern) const {
    for (int i = 0; i < 500; ++i) {
      std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", pattern}));
      std::string id;
      if (std::getline(ids, id) && !id.empty()) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
  }

  // Waits for a journal line that starts with `start` and holds `text`.
  bool JournalShows(const std::string& text, const std::string& start = "text ") const {
    for (int i = 0; i < 500; ++i) {
      std::istringstream lines(ReadFile(root_ / "journal"));
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0 && line.find(text) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The close request that a window manager sends when the user closes a window.
  void CloseFromWindowManager(const std::string& id) const {
    ::Display* x = XOpenDisplay(server_.name().c_str());
    ASSERT_NE(x, nullptr);
    SendWindowManagerClose(x, std::stoul(id));
    XCloseDisplay(x);
  }

  bool WindowGone(const std::string& pattern) const {
    for (int i = 0; i < 500; ++i) {
      if (Xdotool({"search", "--onlyvisible", "--name", pattern}).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The pad's lower left corner in desktop pels: the one shown window 160 x 36.
  bool FindPad(int* x, int* y) const {
    for (int attempt = 0; attempt < 500; ++attempt) {
      std::istringstream ids(Xdotool({"search", "--onlyvisible", "--class", "pmshell"}));
      for (std::string id; std::getline(ids, id);) {
        std::istringstream lines(Xdotool({"getwindowgeometry", "--shell", id}));
        int gx = 0, gy = 0, width = 0, height = 0;
        for (std::string line; std::getline(lines, line);) {
          const int value = std::atoi(line.c_str() + line.find('=') + 1);
          if (line.rfind("X=", 0) == 0) gx = value;
          if (line.rfind("Y=", 0) == 0) gy = value;
          if (line.rfind("WIDTH=", 0) == 0) width = value;
          if (line.rfind("HEIGHT=", 0) == 0) height = value;
        }
        if (width == 160 && height == 36) {
          *x = gx;
          *y = kScreenHeight - gy - height;
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  XvfbServer server_;
  testing_scratch::ScratchDir root_;
  std::string bin_, machine_;
};

// Where a dialog item's middle lies on a page, in pels: the same dialog font measures the units
// here as in the shell.
POINTL ItemMiddle(LONG x, LONG y, LONG cx, LONG cy) {
  return {pmhost::DialogUnitsToPelsX(x) + pmhost::DialogUnitsToPelsX(cx) / 2,
          pmhost::DialogUnitsToPelsY(y) + pmhost::DialogUnitsToPelsY(cy) / 2};
}

TEST_F(PmshellPagesOnX, SecondsClickedOffIsSavedAndF1OnTheEMailPageShowsItsHelp) {
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
  WinInitialize(0);
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Env());
  int padX = 0, padY = 0;
  ASSERT_TRUE(FindPad(&padX, &padY));

  // The pad's menu opens where it is clicked; "Settings" is its first item.
  ClickAt(padX + 20, padY + 10, 3);
  ClickAt(padX + 30, padY + 10 + 33);
  const std::string settings = WaitForWindow(" - Settings$");
  ASSERT_FALSE(settings.empty());
  ASSERT_TRUE(JournalShows("\"eMail\""));

  // The notebook fills the settings window in the middle of the screen; its tabs stand on the
  // right, one under the other: ~LaunchPad, ~Clock, ~eMail, ~General. Pages start at (5, 5).
  const int left = (kScreenWidth - kNotebookWidth) / 2;
  const int bottom = (kScreenHeight - kNotebookHeight) / 2;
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
  EXPECT_FALSE(WaitForWindow(kHelpTitle).empty());
  // The viewer (window id 0xFF00) shows the eMail page's panel.
  EXPECT_TRUE(JournalShows("\"The eMail page\"", "text 65280 "));

  // Closing the notebook closes the Clock page, which ends the help and its viewer.
  CloseFromWindowManager(settings);
  EXPECT_TRUE(WindowGone(" - Settings$"));
  EXPECT_TRUE(WindowGone(kHelpTitle));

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
