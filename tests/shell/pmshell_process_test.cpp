// pmshell as a process, headless, on a simulated machine: it loads the registered replacement of
// the LaunchPad (the tests' class library, registered by setclass), calls its methods in the
// order of a LaunchPad's life, and ends in order on --seconds, SIGTERM and SIGINT.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"

namespace {

using testing_scratch::ReadText;

// The test class records a whole life like this; the drawer comes to it 200 x 80 from the
// LaunchPad's own refresh.
const std::string kLife =
    "wpclsQueryStyle parent=0x00000002\n"
    "wpclsQueryTitle\n"
    "wpSetDrawerHWND 0 recorded -> 1\n"
    "child created\n"
    "wpRefreshDrawer 0 parent-size 200x80 -> 1\n"
    "child WM_DESTROY\n";

class PmshellProcess : public testing::Test {
 protected:
  void SetUp() override {
    bin_ = std::getenv("LUMARIS_BIN_DIR");
    std::filesystem::create_directories(root_ / "home");
    machine_ = testing_machine::WriteMachineFile(root_ / "machine", root_.path());
  }

  std::map<std::string, std::string> Environment() const {
    return {{"PMSHELL_HOME", root_ / "home"},
            {"PMSHELL_MACHINE", ""},
            {"TESTCLASS_LOG", root_ / "log"}};
  }

  // Puts the test class library into c:\TOOLS\PANEL and registers it there with setclass.
  void RegisterTestClass() {
    std::filesystem::create_directories(root_ / "TOOLS/PANEL");
    std::filesystem::copy_file(bin_ + "/testclass/wplumars.dll",
                               root_ / "TOOLS/PANEL/wplumars.dll");
    auto env = Environment();
    env["PMSHELL_MACHINE"] = machine_;
    auto result = testing_process::Run({bin_ + "/setclass", "-r"}, root_ / "TOOLS/PANEL", env);
    ASSERT_EQ(result.exitStatus, 0);
    ASSERT_NE(result.out.find("replaced LaunchPad with Lumaris !"), std::string::npos)
        << result.out;
  }

  std::vector<std::string> Shell(std::vector<std::string> args) const {
    args.insert(args.begin(), {bin_ + "/pmshell", "--headless", "--machine", machine_});
    return args;
  }

  testing_scratch::ScratchDir root_;
  std::string bin_;
  std::string machine_;
};

// A user with neither HOME nor a password entry has no home for the platform's files: pmshell
// and setclass say so, naming HOME, and stop, instead of keeping them in "/.config/pmshell"
// where every such user would share them.
TEST_F(PmshellProcess, WithoutAHomeFolderBothProgramsStopNamingHome) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "needs root and setpriv to run as a user without a password entry";
  }
  constexpr const char* kUserWithoutEntry = "54321";
  ASSERT_EQ(getpwuid(54321), nullptr) << "user " << kUserWithoutEntry << " has an entry here";
  const std::vector<std::string> programs[] = {
      {bin_ + "/pmshell", "--headless", "--seconds", "1"},
      {bin_ + "/setclass", "-r"},
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program[0]);
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid",         kUserWithoutEntry,
                                     "--regid",          kUserWithoutEntry, "--clear-groups"};
    argv.insert(argv.end(), program.begin(), program.end());
    const auto result = testing_process::Run(
        argv, "/",
        {{"HOME", ""}, {"PMSHELL_HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"PMSHELL_MACHINE", ""}});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("HOME is not set"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(PmshellProcess, RunsTheRegisteredClassThroughItsLife) {
  RegisterTestClass();
  std::string snapshot = root_ / "shot.png";
  auto result =
      testing_process::Run(Shell({"--seconds", "0", "--trace", "1", "--snapshot", snapshot}),
                           root_.path(), Environment());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadText(root_ / "log"), kLife);
  // One trace line per call of an override, in the order of the calls.
  std::size_t at = 0;
  for (const char* method :
       {"M_WPLumaris:testpadM_wpclsQueryStyle \n", "M_WPLumaris:testpadM_wpclsQueryTitle \n",
        "WPLumaris:testpad_wpSetDrawerHWND \n", "WPLumaris:testpad_wpRefreshDrawer \n"}) {
    std::size_t found = result.out.find(std::string(":\tIn ") + method, at);
    EXPECT_NE(found, std::string::npos) << method << " in\n" << result.out;
    at = found == std::string::npos ? at : found;
  }
  EXPECT_EQ(ReadText(snapshot).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(PmshellProcess, EndsInOrderOnASignal) {
  RegisterTestClass();
  for (int signal : {SIGTERM, SIGINT}) {
    std::filesystem::remove(root_ / "log");
    testing_process::Process shell(Shell({"--trace", "1"}), root_.path(), Environment());
    // The trace line reaches the pipe while the shell still runs: its output is not held back.
    ASSERT_TRUE(shell.ReadOutputUntil("testpad_wpRefreshDrawer \n")) << signal;
    shell.Signal(signal);
    auto result = shell.Finish();
    EXPECT_EQ(result.exitStatus, 0) << signal << ": " << result.err;
    EXPECT_EQ(ReadText(root_ / "log"), kLife) << signal;
  }
}

// A start that hangs (here in the test class, waiting on a FIFO that nobody writes) ends on the
// signal all the same, as a program that does not catch it would: at once while the class is
// being built, since nothing that an end in order saves exists yet; once the class has its
// drawer, when the time given to an end in order has passed without one.
TEST_F(PmshellProcess, EndsOnASignalWhileItsStartHangs) {
  RegisterTestClass();
  const std::string hold = root_ / "hold";
  ASSERT_EQ(mkfifo(hold.c_str(), 0600), 0);
  struct Case {
    const char* at;
    int signal;
  } cases[] = {{"build", SIGTERM}, {"build", SIGINT}, {"attach", SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at << ", signal " << c.signal);
    auto env = Environment();
    env["TESTCLASS_HOLD"] = hold;
    env["TESTCLASS_HOLD_AT"] = c.at;
    testing_process::Process shell(Shell({}), root_.path(), env);
    ASSERT_TRUE(shell.ReadOutputUntil("holding\n"));
    shell.Signal(c.signal);
    auto result = shell.FinishWithin(std::chrono::seconds(60));
    ASSERT_TRUE(result) << "still starting after the signal";
    EXPECT_EQ(result->signal, c.signal);
    EXPECT_EQ(result->err, "");
  }
}

TEST_F(PmshellProcess, WithoutItsPanelClassItShowsAPlainLaunchPadAndSaysWhatMendsIt) {
  std::filesystem::create_directories(root_ / "broken");
  testing_scratch::WriteText(root_ / "broken/wplumars.dll", "not a library");
  const std::string kMend = " (run lumaris-setup to set the panel up)\n";
  const struct {
    const char* name;
    const char* registry;  // nullptr: none
    std::string says;      // what the one line on standard error holds
    bool mendedBySetup;
  } cases[] = {
      {"no registry", nullptr, "no class is registered to replace the LaunchPad", true},
      {"no replacement", "[classes]\nWPOther = c:\\broken\\wplumars.dll\n",
       "no class is registered to replace the LaunchPad", true},
      {"a library that has gone",
       "[classes]\nWPLumaris = c:\\missing\\wplumars.dll\n[replacements]\nWPLaunchPad = "
       "WPLumaris\n",
       "cannot load c:\\missing\\wplumars.dll", true},
      {"a library that is there but broken",
       "[classes]\nWPLumaris = c:\\broken\\wplumars.dll\n[replacements]\nWPLaunchPad = WPLumaris\n",
       "cannot load c:\\broken\\wplumars.dll", false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(root_ / "home/classes");
    if (c.registry) testing_scratch::WriteText(root_ / "home/classes", c.registry);
    auto result = testing_process::Run(Shell({"--seconds", "0", "--trace", "1"}), root_.path(),
                                       Environment());
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err.rfind("pmshell: ", 0), 0u) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.ends_with(kMend), c.mendedBySetup) << c.name << ": " << result.err;
    EXPECT_FALSE(std::filesystem::exists(root_ / "log")) << c.name;
  }
}

TEST_F(PmshellProcess, AReplacementWithoutItsOwnMetaclassLoads) {
  std::filesystem::create_directories(root_ / "lib");
  std::filesystem::copy_file(bin_ + "/testclass/wplumars.dll", root_ / "lib/wplumars.dll");
  testing_scratch::WriteText(root_ / "home/classes",
                             "[classes]\nWPOtherPad = c:\\lib\\wplumars.dll\n"
                             "[replacements]\nWPLaunchPad = WPOtherPad\n");
  auto result = testing_process::Run(Shell({"--seconds", "0"}), root_.path(), Environment());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
}

TEST_F(PmshellProcess, RunsHeadlessWhenTheXServerDoesNotAnswer) {
  auto env = Environment();
  env["DISPLAY"] = ":4093";
  auto result = testing_process::Run({bin_ + "/pmshell", "--machine", machine_, "--seconds", "0"},
                                     root_.path(), env);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.err.find("running headless"), std::string::npos) << result.err;
}

// The Wayland driver is a module beside libpmhost; a forced Wayland display whose module is not
// there names the file and stops, as a forced display that cannot start does.
TEST_F(PmshellProcess, AForcedWaylandDisplayWithoutItsDriverNamesTheMissingFile) {
  namespace fs = std::filesystem;
  // The installed tree's shape, without the module: pmshell finds libpmhost in lib/lumaris.
  fs::create_directories(root_ / "tree/bin");
  fs::create_directories(root_ / "tree/lib/lumaris");
  fs::copy_file(bin_ + "/pmshell", root_ / "tree/bin/pmshell");
  fs::copy_file(bin_ + "/libpmhost.so", root_ / "tree/lib/lumaris/libpmhost.so");
  auto env = Environment();
  env["PMSHELL_DISPLAY"] = "wayland";
  auto result = testing_process::Run(
      {root_ / "tree/bin/pmshell", "--machine", machine_, "--seconds", "0"}, root_.path(), env);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("the Wayland display asked for by PMSHELL_DISPLAY cannot start: "),
            std::string::npos)
      << result.err;
#if LUMARIS_WAYLAND_MODULE
  EXPECT_NE(result.err.find(root_ / "tree/bin/../lib/lumaris/libpmhost-wayland.so"),
            std::string::npos)
      << result.err;
#endif
}

TEST_F(PmshellProcess, ACorruptRegistryIsNamedWithItsLine) {
  testing_scratch::WriteText(root_ / "home/classes", "[classes]\nWPLumaris\n");
  auto result = testing_process::Run(Shell({"--seconds", "0"}), root_.path(), Environment());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.err.find(root_ / "home/classes:2:"), std::string::npos) << result.err;
}

TEST_F(PmshellProcess, RefusesBadCommandLinesAndMachineFiles) {
  const std::vector<std::string> badOptions[] = {{"--bogus"},
                                                 {"--seconds"},
                                                 {"--seconds", "x"},
                                                 {"--seconds", "-1"},
                                                 {"--seconds", "10000000000"},
                                                 {"--trace", "1x"}};
  for (const auto& args : badOptions) {
    auto result = testing_process::Run(Shell(args), root_.path(), Environment());
    EXPECT_EQ(result.exitStatus, 2) << args[0];
    // One line that names the argument, then the usage.
    std::string first = result.err.substr(0, result.err.find('\n'));
    EXPECT_EQ(first.rfind("pmshell: ", 0), 0u) << result.err;
    EXPECT_NE(first.find(args[0]), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\nusage: pmshell"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  std::string badMachine = root_ / "bad-machine";
  testing_scratch::WriteText(badMachine, "[machine]\nthis is not a key value line\n");
  auto result = testing_process::Run({bin_ + "/pmshell", "--headless", "--machine", badMachine},
                                     root_.path(), Environment());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err.rfind("pmshell: " + badMachine, 0), 0u) << result.err;
}

TEST_F(PmshellProcess, TellsItsUsageAndVersion) {
  auto help = testing_process::Run({bin_ + "/pmshell", "--help"}, root_.path(), Environment());
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: pmshell", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  auto version =
      testing_process::Run({bin_ + "/pmshell", "--version"}, root_.path(), Environment());
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out.rfind("pmshell (Lumaris) ", 0), 0u) << version.out;
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
}

}  // namespace
