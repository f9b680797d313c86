// The registration tool against a scripted shell: which calls it makes, in which order, and
// exactly what it writes.
#include "setclass/registration_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_usage.h"
#include "setclass/library_path.h"

namespace {

// Tests the registration tool's three parts apart from any real shell: reading the arguments,
// carrying out an action and building the library's path. ScriptedShell stands in for the system
// by handing Run a set of callbacks that answer with preset results and log each call as text. The
// cases then compare the complete log and the complete output, so an additional call, a missing
// one or a changed order fails just as a wrong message does.
constexpr const char* kUsage = kExpectedUsage;

// Case does not matter and what follows the second character is ignored, so -registration counts
// as -r. A missing dash, no argument or a second argument leads to the usage text.
TEST(RegistrationToolArguments, OnlyTheFirstTwoCharactersOfOneArgumentCount) {
  using setclass::Action;
  struct Case {
    std::vector<const char*> args;
    Action action;
  } cases[] = {
      {{"-r"}, Action::kRegister},
      {{"-R"}, Action::kRegister},
      {{"-registration"}, Action::kRegister},
      {{"-rx"}, Action::kRegister},
      {{"-d"}, Action::kDeregister},
      {{"-D"}, Action::kDeregister},
      {{}, Action::kUsage},
      {{"-x"}, Action::kUsage},
      {{"-"}, Action::kUsage},
      {{"r"}, Action::kUsage},
      {{""}, Action::kUsage},
      {{"-r", "-d"}, Action::kUsage},
  };
  for (const Case& c : cases) {
    // Built like the argv of main: the program's name first and a null pointer last. The count
    // passed on leaves out the null, so {"-r", "-d"} makes four elements and a count of 3.
    std::vector<const char*> argv = {"setclass"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    EXPECT_EQ(setclass::ParseAction(static_cast<int>(argv.size() - 1), argv.data()), c.action)
        << (c.args.empty() ? "(none)" : c.args[0]) << " and " << c.args.size() << " argument(s)";
  }
}

// A shell whose answers are set per case; it keeps the calls it received.
struct ScriptedShell {
  // Each result is the fixed answer to one kind of call, however often it is made.
  BOOL registerResult = TRUE;
  BOOL replaceResult = TRUE;
  BOOL undoResult = TRUE;
  BOOL deregisterResult = TRUE;
  std::string path = "c:\\TOOLS\\PANEL\\wplumars.dll";
  std::vector<std::string> calls;
  std::string out;

  // The callbacks keep a pointer to this shell, so it must outlive the Platform it returns and
  // must not be moved meanwhile.
  setclass::Platform Platform() {
    return {
        .registerClass =
            [this](PCSZ name, PCSZ library) {
              // The call is logged before its result is returned, so a refused call also appears
              // in the list.
              calls.push_back(std::string("register ") + name + " " + library);
              return registerResult;
            },
        .replaceClass =
            [this](PCSZ replaced, PCSZ replacing, BOOL replace) {
              // One callback serves both directions: replace is true when the class is put in
              // place and false when that is undone. The log and the result follow the flag.
              calls.push_back(std::string(replace ? "replace " : "undo ") + replaced + " " +
                              replacing);
              return replace ? replaceResult : undoResult;
            },
        .deregisterClass =
            [this](PCSZ name) {
              calls.push_back(std::string("deregister ") + name);
              return deregisterResult;
            },
        .libraryPath = [this] { return path; },
        .print = [this](const char* text) { out += text; },
    };
  }
};

TEST(RegistrationTool, WritesEachOutcomeByteForByte) {
  using setclass::Action;
  // An empty path stands for one that could not be built; the tool then reports a failed
  // registration without calling registerClass. Registering begins with a deregistration, so that
  // call is expected first even when the rest fails. Once a replacement is refused the class is
  // deregistered a second time, which leaves nothing half done.
  struct Case {
    const char* name;
    Action action;
    BOOL registerResult, replaceResult, undoResult, deregisterResult;
    std::string path;
    std::vector<std::string> calls;
    std::string out;
  } cases[] = {
      {"register and replace",
       Action::kRegister,
       TRUE,
       TRUE,
       TRUE,
       TRUE,
       "c:\\TOOLS\\PANEL\\wplumars.dll",
       {"deregister WPLumaris", "register WPLumaris c:\\TOOLS\\PANEL\\wplumars.dll",
        "replace WPLaunchPad WPLumaris"},
       "\nLumaris object class registration done !\nreplaced LaunchPad with Lumaris !"
       "\n\nREBOOT !!\n"},
      {"registration refused",
       Action::kRegister,
       FALSE,
       TRUE,
       TRUE,
       TRUE,
       "c:\\wplumars.dll",
       {"deregister WPLumaris", "register WPLumaris c:\\wplumars.dll"},
       "\nobject class registration failed !\n"},
      {"path too long to register",
       Action::kRegister,
       TRUE,
       TRUE,
       TRUE,
       TRUE,
       "",
       {"deregister WPLumaris"},
       "\nobject class registration failed !\n"},
      {"replacement refused takes the class away again",
       Action::kRegister,
       TRUE,
       FALSE,
       TRUE,
       TRUE,
       "c:\\wplumars.dll",
       {"deregister WPLumaris", "register WPLumaris c:\\wplumars.dll",
        "replace WPLaunchPad WPLumaris", "deregister WPLumaris"},
       "\nLumaris object class registration done !\n\nreplacement failed !"
       "\nLumaris object class deregistrated !\n"},
      {"undo and deregister",
       Action::kDeregister,
       TRUE,
       TRUE,
       TRUE,
       TRUE,
       "",
       {"undo WPLaunchPad WPLumaris", "deregister WPLumaris"},
       "\nreplaced Lumaris with LaunchPad !\nderegistration of Lumaris object class done !"
       "\n\nREBOOT !!\n"},
      {"undo refused: nothing more is tried",
       Action::kDeregister,
       TRUE,
       TRUE,
       FALSE,
       TRUE,
       "",
       {"undo WPLaunchPad WPLumaris"},
       "\n\nRecreation of LaunchPad failed !\n"},
      {"deregistration refused",
       Action::kDeregister,
       TRUE,
       TRUE,
       TRUE,
       FALSE,
       "",
       {"undo WPLaunchPad WPLumaris", "deregister WPLumaris"},
       "\nreplaced Lumaris with LaunchPad !\n\nderegistration of Lumaris object class failed !"},
      {"usage", Action::kUsage, TRUE, TRUE, TRUE, TRUE, "", {}, kUsage},
  };
  for (const Case& c : cases) {
    // A new shell for each case keeps calls and output from running into the next one.
    ScriptedShell shell;
    shell.registerResult = c.registerResult;
    shell.replaceResult = c.replaceResult;
    shell.undoResult = c.undoResult;
    shell.deregisterResult = c.deregisterResult;
    shell.path = c.path;
    setclass::Run(c.action, shell.Platform());
    // The two checks are independent: the right text after the wrong calls still fails, and so
    // does the reverse.
    EXPECT_EQ(shell.calls, c.calls) << c.name;
    EXPECT_EQ(shell.out, c.out) << c.name;
  }
}

TEST(LibraryPath, JoinsDriveDirectoryAndFileName) {
  // Drives are numbered from 1 for a:, so 3 gives c: and 4 gives d:.
  EXPECT_EQ(setclass::JoinLibraryPath(3, "TOOLS\\PANEL"), "c:\\TOOLS\\PANEL\\wplumars.dll");
  EXPECT_EQ(setclass::JoinLibraryPath(4, "x"), "d:\\x\\wplumars.dll");
  // An empty directory means the root, which must not produce two backslashes in a row.
  EXPECT_EQ(setclass::JoinLibraryPath(3, ""), "c:\\wplumars.dll");
  // 511 characters is the longest path that fits with its terminating zero.
  std::string longest(511 - std::string("c:\\\\wplumars.dll").size(), 'a');
  // The fixed part has 16 characters, which leaves 495 for the directory: 495 + 16 = 511.
  EXPECT_EQ(setclass::JoinLibraryPath(3, longest).size(), 511u);
  // One character more gives an empty string, not a shortened path, and Run treats that as a
  // failed registration.
  EXPECT_EQ(setclass::JoinLibraryPath(3, longest + "a"), "");
}

}  // namespace
