// pmshell on a private Xvfb, driven as a user would: a right click on the pad, "Settings", a
// name typed into the notebook's title field, and the window manager's close of the notebook,
// after which the shell still runs. What the shell shows is read from its drawing journal.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "display/window_manager_close.h"
#include "display/xvfb_server.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"

namespace {

using testing_scratch::ReadText;
constexpr int kScreenHeight = 1024;

// The screen pixel of a desktop pel (lower-left origin).
std::string At(int x, int y) {
  return std::to_string(x) + " " + std::to_string(kScreenHeight - y);
}

void Xdotool(const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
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

  // Waits until the journal holds `text` `count` times, for as long as the shell may take to
  // paint on a loaded machine.
  bool JournalShows(const std::string& text, std::size_t count = 1) {
    for (int i = 0; i < 1000; ++i) {
      std::string journal = ReadText(root_ / "journal");
      std::size_t found = 0;
      for (std::size_t at = journal.find(text); at != std::string::npos;
           at = journal.find(text, at + 1)) {
        ++found;
      }
      if (found >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  ::Window FindTopLevel(const std::string& title) {
    ::Window root, parent, *children = nullptr, found = 0;
    unsigned count = 0;
    XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (XFetchName(x_, children[i], &name) && name != nullptr) {
        if (title == name) found = children[i];
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The close request that a window manager sends when the user closes a window.
  void CloseFromWindowManager(::Window w) { SendWindowManagerClose(x_, w); }

  // The pad sits centred at y 40, 160 x 36; its menu opens where it was clicked.
  static void OpenSettingsFromThePadsMenu() {
    Xdotool("mousemove " + At(560 + 20, 40 + 10) + " click 3");
    Xdotool("mousemove " + At(560 + 20 + 10, 40 + 10 + 33) + " click 1");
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

  OpenSettingsFromThePadsMenu();
  // The notebook (window id 1) draws its two tabs.
  ASSERT_TRUE(JournalShows("text 1 ") && JournalShows("\"LaunchPad\"", 2));
  ASSERT_TRUE(JournalShows("\"General\""));
  ::Window settings = FindTopLevel("LaunchPad - Settings");
  ASSERT_NE(settings, 0u);

  // The notebook is 420 x 300 in the middle of the 1280 x 1024 screen; its second tab is the
  // "~General" page, whose title field sits low on the page.
  const int left = (1280 - 420) / 2, bottom = (kScreenHeight - 300) / 2;
  Xdotool("mousemove " + At(left + 406, bottom + 296 - 21 - 10) + " click 1");
  Xdotool("mousemove " + At(left + 160, bottom + 52) + " click 1");
  Xdotool("key End");
  Xdotool("type ' X'");
  EXPECT_TRUE(JournalShows("text 0 6 6 -1 \"LaunchPad X\""));

  CloseFromWindowManager(settings);
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = FindTopLevel("LaunchPad - Settings") == 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(gone);

  // The shell goes on: its menu opens the notebook again, now under the new title.
  OpenSettingsFromThePadsMenu();
  EXPECT_TRUE(JournalShows("\"General\"", 2));
  EXPECT_NE(FindTopLevel("LaunchPad X - Settings"), 0u);
  shell.Signal(SIGTERM);
  auto result = shell.Finish();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
}

}  // namespace
