// setclass as a process on a simulated machine whose drive C: is a scratch directory, with a
// private registry: what it writes, byte for byte, and what the registry holds afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "expected_usage.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"

namespace {

using testing_scratch::ReadText;
using testing_scratch::WriteText;

// Runs the built setclass program and compares its output and the registry file it leaves behind.
// RunCase does all the work: it lays out a scratch drive, writes the registry a case begins with,
// starts the program in the chosen directory and checks the results. Nothing carries over between
// cases, so one that depends on an earlier registration supplies that registry text itself.
const std::string kDone =
    "\nLumaris object class registration done !\nreplaced LaunchPad with Lumaris !"
    "\n\nREBOOT !!\n";
const std::string kUsage = kExpectedUsage;
// Serves both as the result of a registration and as the starting point of the cases that follow
// one. The path is the one seen on drive C:, not that of the scratch directory.
const std::string kRegistered =
    "[classes]\nWPLumaris = c:\\TOOLS\\PANEL\\wplumars.dll\n"
    "[replacements]\nWPLaunchPad = WPLumaris\n";

struct Case {
  const char* name;
  std::vector<std::string> args;
  // Written with forward slashes, as it is appended to the scratch root; an empty string is the
  // root of the drive.
  const char* workingDirectory;  // on drive C:
  bool libraryThere;
  std::string registryBefore;  // empty: no registry file
  std::string out;
  std::string registryAfter;  // empty: no registry file
};

// Everything is created under root, a new scratch directory for each call.
void RunCase(const Case& c) {
  testing_scratch::ScratchDir root;
  std::string bin = std::getenv("LUMARIS_BIN_DIR");
  std::string home = root / "home";
  std::filesystem::create_directories(home);
  // The machine file makes the scratch root drive C:, so a working directory of TOOLS/PANEL is
  // c:\TOOLS\PANEL to the program.
  std::string machine = testing_machine::WriteMachineFile(root / "machine", root.path());
  std::string cwd = root / c.workingDirectory;
  std::filesystem::create_directories(cwd);
  std::filesystem::create_directories(root / "lib");
  // This copy is there in each case, because a registry may name c:\lib\wplumars.dll for another
  // class. It does not count as the library in the working directory.
  std::filesystem::copy_file(bin + "/testclass/wplumars.dll", root / "lib/wplumars.dll");
  if (c.libraryThere) {
    std::filesystem::copy_file(bin + "/testclass/wplumars.dll", cwd + "/wplumars.dll",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The file is left out when the text is empty, so the program also meets a registry that does
  // not exist yet.
  if (!c.registryBefore.empty()) WriteText(home + "/classes", c.registryBefore);

  std::vector<std::string> argv = {bin + "/setclass"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  // The two variables point the program at the private registry and the simulated machine.
  auto result =
      testing_process::Run(argv, cwd, {{"PMSHELL_HOME", home}, {"PMSHELL_MACHINE", machine}});
  // The status is 0 for refused actions and for the usage text too; only the output tells success
  // from failure.
  EXPECT_EQ(result.exitStatus, 0) << c.name;
  EXPECT_EQ(result.out, c.out) << c.name;
  EXPECT_EQ(result.err, "") << c.name;
  EXPECT_EQ(ReadText(home + "/classes"), c.registryAfter) << c.name;
}

TEST(SetclassProcess, RegistersReplacesAndUndoes) {
  // When -d finds the class unregistered, the replacement is already undone and stays so, which
  // leaves both sections empty.
  const Case cases[] = {
      {"-R from c:\\TOOLS\\PANEL", {"-R"}, "TOOLS/PANEL", true, "", kDone, kRegistered},
      {"-registration from the root: one backslash",
       {"-registration"},
       "",
       true,
       "",
       kDone,
       "[classes]\nWPLumaris = c:\\wplumars.dll\n[replacements]\nWPLaunchPad = WPLumaris\n"},
      {"-r again over a registration",
       {"-r"},
       "TOOLS/PANEL",
       true,
       kRegistered,
       kDone,
       kRegistered},
      {"-r without a library in the directory",
       {"-r"},
       "empty",
       false,
       "",
       "\nobject class registration failed !\n",
       ""},
      {"-d after -r",
       {"-d"},
       "TOOLS/PANEL",
       true,
       kRegistered,
       "\nreplaced Lumaris with LaunchPad !\nderegistration of Lumaris object class done !"
       "\n\nREBOOT !!\n",
       "[classes]\n[replacements]\n"},
      {"-D when nothing is replaced",
       {"-D"},
       "TOOLS/PANEL",
       true,
       "",
       "\n\nRecreation of LaunchPad failed !\n",
       ""},
      {"-d when the class itself is not registered",
       {"-d"},
       "TOOLS/PANEL",
       true,
       "[classes]\n[replacements]\nWPLaunchPad = WPLumaris\n",
       "\nreplaced Lumaris with LaunchPad !\n\nderegistration of Lumaris object class failed !",
       "[classes]\n[replacements]\n"},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(SetclassProcess, ARefusedReplacementLeavesTheClassUnregistered) {
  // The other class already holds WPLaunchPad, so the replacement is refused. The same text is
  // expected afterwards, which shows that the entry for WPLumaris was taken out again.
  const std::string other =
      "[classes]\nWPOtherPad = c:\\lib\\wplumars.dll\n[replacements]\nWPLaunchPad = WPOtherPad\n";
  RunCase({"-r while another class replaces the LaunchPad",
           {"-r"},
           "TOOLS/PANEL",
           true,
           other,
           "\nLumaris object class registration done !\n\nreplacement failed !"
           "\nLumaris object class deregistrated !\n",
           other});
}

TEST(SetclassProcess, PrintsUsageAndChangesNothing) {
  const std::vector<std::string> variants[] = {{}, {"-x"}, {"-"}, {"r"}, {"-r", "-d"}};
  for (const auto& args : variants) {
    // The library is present and the registry empty, so a variant wrongly taken for -r would leave
    // a registry file behind.
    RunCase({"usage", args, "TOOLS/PANEL", true, "", kUsage, ""});
  }
}

}  // namespace
