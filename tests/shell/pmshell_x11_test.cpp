// pmshell as a process on a private Xvfb, with the real class library: its windows tell the
// window manager what they are, and the end of the X server ends the shell in order, so the
// class saves its settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "display/xvfb_server.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"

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

  // The shell's top-level X windows, once they are there (xdotool waits for them).
  std::vector<std::string> ShellWindows(const std::string& display) const {
    auto found = testing_process::Run(
        {"/usr/bin/env", "xdotool", "search", "--sync", "--onlyvisible", "--class", "pmshell"},
        root_.path(), Environment(display));
    std::vector<std::string> ids;
    std::istringstream lines(found.out);
    for (std::string id; std::getline(lines, id);) ids.push_back(id);
    return ids;
  }

  std::string Property(const std::string& display, const std::string& id,
                       const std::string& name) const {
    return testing_process::Run({"/usr/bin/env", "xprop", "-id", id, name}, root_.path(),
                                Environment(display))
        .out;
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
  for (const std::string& id : windows) {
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

}  // namespace
