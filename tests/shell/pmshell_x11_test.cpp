// pmshell as a process on a private Xvfb, with the real class library: its windows tell the
// window manager what they are, a drag moves the pad and drawer together to a place kept for
// the next start, and the end of the X server ends the shell in order, so the class saves its
// settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "display/shown_windows.h"
#include "display/xvfb_server.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"
#include "testclass/wait_until.h"

namespace {

namespace fs = std::filesystem;

class PmshellOnX : public testing::Test {
 protected:
  void SetUp() override {
    bin_ = std::getenv("LUMARIS_BIN_DIR");
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "PANEL");
    fs::copy_file(bin_ + "/wplumars.dll", root_ / "PANEL/wplumars.dll");
    machine_ = testing_machine::WriteMachineFile(root_ / "machine", root_.path());
    auto registered =
        testing_process::Run({bin_ + "/setclass", "-r"}, root_ / "PANEL", Environment(""));
    ASSERT_NE(registered.out.find("replaced LaunchPad with Lumaris !"), std::string::npos);
  }

  std::map<std::string, std::string> Environment(const std::string& display) const {
    return {{"PMSHELL_HOME", root_ / "home"},
            {"PMSHELL_MACHINE", machine_},
            {"DISPLAY", display},
            {"PMSHELL_SCALE", "1"}};
  }

  // The shell's shown top-level X windows (all there are on its private server), once the pad
  // and the drawer are both there.
  std::vector<ShownWindow> ShellWindows(const std::string& display) const {
    XConnection x(display);
    std::vector<ShownWindow> shown;
    testing_wait::WaitUntil([&] { return (shown = ShownTopLevels(x.get())).size() >= 2; });
    return shown;
  }

  std::string Property(const std::string& display, const std::string& id,
                       const std::string& name) const {
    return testing_process::Run({"/usr/bin/env", "xprop", "-id", id, name}, root_.path(),
                                Environment(display))
        .out;
  }

  // The pad (160 x 36) and the drawer as X shows them, once the drawer stands where the pad
  // puts it: just above the pad, or just below where there is no room above.
  void PadAndDrawer(const std::string& display, ShownWindow* pad, ShownWindow* drawer) const {
    XConnection x(display);
    testing_wait::WaitUntil([&] {
      *pad = *drawer = ShownWindow{};
      for (const ShownWindow& w : ShownTopLevels(x.get())) {
        *(w.width == 160 && w.height == 36 ? pad : drawer) = w;
      }
      return pad->id != 0 && drawer->id != 0 && drawer->x == pad->x &&
             (drawer->y + drawer->height == pad->y || drawer->y == pad->y + pad->height);
    });
  }

  static std::string Id(const ShownWindow& w) { return std::to_string(w.id); }

  void Xdotool(const std::string& display, std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/env", "xdotool"});
    ASSERT_EQ(testing_process::Run(args, root_.path(), Environment(display)).exitStatus, 0);
  }

  testing_scratch::ScratchDir root_;
  std::string bin_;
  std::string machine_;
};

TEST_F(PmshellOnX, WindowsTellTheWindowManagerWhatTheyAre) {
  XvfbServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Environment(server.name()));
  auto windows = ShellWindows(server.name());
  ASSERT_GE(windows.size(), 2u);  // the pad and the drawer
  for (const ShownWindow& window : windows) {
    const std::string id = Id(window);
    EXPECT_EQ(Property(server.name(), id, "WM_CLASS"),
              "WM_CLASS(STRING) = \"pmshell\", \"Pmshell\"\n");
    std::string pid = Property(server.name(), id, "_NET_WM_PID");
    EXPECT_NE(pid.find(" = "), std::string::npos) << pid;
    EXPECT_NE(Property(server.name(), id, "WM_CLIENT_MACHINE").find(" = \""), std::string::npos);
    EXPECT_EQ(Property(server.name(), id, "_NET_WM_WINDOW_TYPE"),
              "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DOCK\n");
    std::string state = Property(server.name(), id, "_NET_WM_STATE");
    for (const char* wanted : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
                               "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
      EXPECT_NE(state.find(wanted), std::string::npos) << state;
    }
  }
  shell.Signal(SIGTERM);
  EXPECT_EQ(shell.Finish().exitStatus, 0);
}

TEST_F(PmshellOnX, TheServerEndingEndsTheShellInOrder) {
  XvfbServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Environment(server.name()));
  ASSERT_FALSE(ShellWindows(server.name()).empty());
  ASSERT_FALSE(fs::exists(root_ / "PANEL/wplumars.cfg"));
  server.Stop();
  auto result = shell.Finish();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.signal, 0);
  // The drawer was destroyed before the process ended: the class detached and saved.
  EXPECT_TRUE(fs::is_regular_file(root_ / "PANEL/wplumars.cfg")) << result.err;
}

TEST_F(PmshellOnX, ADragMovesPadAndDrawerTogetherToAPlaceKeptForTheNextStart) {
  XvfbServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  const std::string& display = server.name();
  ShownWindow pad, drawer;
  {
    testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Environment(display));
    PadAndDrawer(display, &pad, &drawer);
    // At first: bottom centre of the screen, the drawer just above the pad.
    EXPECT_EQ(pad.x, (1280 - 160) / 2);
    EXPECT_EQ(drawer.x, pad.x);
    EXPECT_EQ(drawer.y + drawer.height, pad.y);

    // Button 1 near the pad's lower left corner, away from the arrow, dragged in two steps.
    auto at = [](int v) { return std::to_string(v); };
    Xdotool(display, {"mousemove", "--sync", at(pad.x + 10), at(pad.y + 30), "mousedown", "1",
                      "mousemove", "--sync", at(pad.x + 60), at(pad.y - 20), "mousemove", "--sync",
                      at(pad.x + 110), at(pad.y - 70), "mouseup", "1"});
    // The shell moves the windows as it reads the pointer's moves; X shows the result soon.
    XConnection x(display);
    ShownWindow moved;
    testing_wait::WaitUntil([&] {
      for (const ShownWindow& w : ShownTopLevels(x.get())) {
        if (w.id == pad.id) moved = w;
      }
      return moved.x == pad.x + 100 && moved.y == pad.y - 100;
    });
    EXPECT_EQ(moved.x, pad.x + 100);
    EXPECT_EQ(moved.y, pad.y - 100);
    shell.Signal(SIGTERM);
    EXPECT_EQ(shell.Finish().exitStatus, 0);
  }
  // The place is kept in the shell's home, in desktop pels from the lower left.
  std::string kept = testing_scratch::ReadText(root_ / "home/launchpad");
  EXPECT_EQ(kept,
            std::to_string(pad.x + 100) + " " + std::to_string(1024 - (pad.y - 100 + 36)) + "\n");

  testing_process::Process again({bin_ + "/pmshell"}, root_.path(), Environment(display));
  ShownWindow padNow, drawerNow;
  PadAndDrawer(display, &padNow, &drawerNow);
  EXPECT_EQ(padNow.x, pad.x + 100);
  EXPECT_EQ(padNow.y, pad.y - 100);
  EXPECT_EQ(drawerNow.x, padNow.x);  // the drawer came along
  EXPECT_EQ(drawerNow.y + drawerNow.height, padNow.y);
  again.Signal(SIGTERM);
  EXPECT_EQ(again.Finish().exitStatus, 0);
}

TEST_F(PmshellOnX, APlaceOffAShrunkenScreenComesBackOntoIt) {
  // Kept on a 1280 x 1024 screen near its top right; the screen is now 800 x 600.
  testing_scratch::WriteText(root_ / "home/launchpad", "1100 950\n");
  XvfbServer server("800x600x24");
  if (server.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Environment(server.name()));
  ShownWindow pad, drawer;
  PadAndDrawer(server.name(), &pad, &drawer);
  EXPECT_EQ(pad.x, 800 - 160);
  EXPECT_EQ(pad.y, 0);
  // No room above the pad at the top of the screen: the drawer opens below it.
  EXPECT_EQ(drawer.x, pad.x);
  EXPECT_EQ(drawer.y, pad.y + pad.height);
  shell.Signal(SIGTERM);
  EXPECT_EQ(shell.Finish().exitStatus, 0);
}

}  // namespace
