// The registry's rules, as sequences of registration calls on a fresh registry. The class
// library of the tests (bin/testclass/wplumars.dll) offers WPLumaris and WPOtherPad.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>
#include <vector>

#include "kernel/doscalls.h"
#include "som/class_registry.h"
#include "testclass/test_machine.h"
#include "wps/wps.h"

namespace {

constexpr const char* kLibrary = "c:\\testclass\\wplumars.dll";

struct Register {
  const char* name;
  const char* path;
};
struct Deregister {
  const char* name;
};
struct Replace {
  const char* replaced;
  const char* replacing;
  BOOL replace;
};
struct Step {
  std::variant<Register, Deregister, Replace> call;
  BOOL expected;
};

BOOL Call(const Step& step) {
  if (auto* c = std::get_if<Register>(&step.call)) return WinRegisterObjectClass(c->name, c->path);
  if (auto* c = std::get_if<Deregister>(&step.call)) return WinDeregisterObjectClass(c->name);
  // get_if gives null for a kind that is not held, so only a Replace gets here; a fourth kind
  // without its own branch would make std::get throw.
  auto& c = std::get<Replace>(step.call);
  return WinReplaceObjectClass(c.replaced, c.replacing, c.replace);
}

// A file that cannot be opened reads as the empty string, just as an empty file does. An expected
// "" therefore says that no text was left, not whether a file exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ObjectRegistration : public testing::Test {
 protected:
  // Runs once, before the first test, so the tests share one machine and home directory. The
  // directory comes first because the machine is written beneath it.
  static void SetUpTestSuite() {
    std::filesystem::create_directories(pmhost::HomeDirectory());
    std::string machine = testing_machine::WriteMachineFile(pmhost::HomeDirectory() + "/machine",
                                                            std::getenv("LUMARIS_BIN_DIR"));
    std::string error;
    ASSERT_TRUE(pmhost::UseSimulatedMachine(machine.c_str(), &error)) << error;
  }
  void SetUp() override { std::filesystem::remove(pmhost::ClassRegistryPath()); }
};

// The steps of a case build on each other, and refused ones must change nothing: the path with a
// line break would, if stored, add a second entry for WPX, and the refused WPOtherPad must leave
// WPLaunchPad = WPLumaris in place. Deregistering WPLumaris also drops the replacement that names
// it.
TEST_F(ObjectRegistration, FollowsTheRegistryRules) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // The whole file, so section headers and the order of entries count too. Where every step is
    // refused it is "", but both headers stay after a registered class is deregistered.
    const char* registryAfter;
  } cases[] = {
      {"register",
       {{Register{"WPLumaris", kLibrary}, TRUE}},
       "[classes]\nWPLumaris = c:\\testclass\\wplumars.dll\n[replacements]\n"},
      {"library that does not load",
       {{Register{"WPLumaris", "c:\\nowhere\\wplumars.dll"}, FALSE}},
       ""},
      {"library without the creation entry", {{Register{"WPNotInThere", kLibrary}, FALSE}}, ""},
      {"name or path that would break the file",
       {{Register{"", kLibrary}, FALSE},
        {Register{"WP Lumaris", kLibrary}, FALSE},
        {Register{"WPLumaris", "c:\\a\nWPX = c:\\b.dll"}, FALSE}},
       ""},
      {"replace, again by the same, then by another",
       {{Register{"WPLumaris", kLibrary}, TRUE},
        {Register{"WPOtherPad", kLibrary}, TRUE},
        {Replace{"WPLaunchPad", "WPLumaris", TRUE}, TRUE},
        {Replace{"WPLaunchPad", "WPLumaris", TRUE}, TRUE},
        {Replace{"WPLaunchPad", "WPOtherPad", TRUE}, FALSE}},
       "[classes]\nWPLumaris = c:\\testclass\\wplumars.dll\n"
       "WPOtherPad = c:\\testclass\\wplumars.dll\n[replacements]\nWPLaunchPad = WPLumaris\n"},
      {"replace with an unknown class on either side",
       {{Replace{"WPLaunchPad", "WPLumaris", TRUE}, FALSE},
        {Register{"WPLumaris", kLibrary}, TRUE},
        {Replace{"WPNothing", "WPLumaris", TRUE}, FALSE}},
       "[classes]\nWPLumaris = c:\\testclass\\wplumars.dll\n[replacements]\n"},
      {"undo only what is in force",
       {{Register{"WPLumaris", kLibrary}, TRUE},
        {Replace{"WPLaunchPad", "WPLumaris", FALSE}, FALSE},
        {Replace{"WPLaunchPad", "WPLumaris", TRUE}, TRUE},
        {Replace{"WPLaunchPad", "WPOtherPad", FALSE}, FALSE},
        {Replace{"WPLaunchPad", "WPLumaris", FALSE}, TRUE},
        {Replace{"WPLaunchPad", "WPLumaris", FALSE}, FALSE}},
       "[classes]\nWPLumaris = c:\\testclass\\wplumars.dll\n[replacements]\n"},
      {"deregister only what is registered, with its replacement",
       {{Deregister{"WPLumaris"}, FALSE},
        {Register{"WPLumaris", kLibrary}, TRUE},
        {Replace{"WPLaunchPad", "WPLumaris", TRUE}, TRUE},
        {Deregister{"WPLumaris"}, TRUE},
        {Deregister{"WPLumaris"}, FALSE}},
       "[classes]\n[replacements]\n"},
  };
  for (const Case& c : cases) {
    // SetUp clears the registry once for the whole table, so each case does it again.
    std::filesystem::remove(pmhost::ClassRegistryPath());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // EXPECT lets the later steps run after a mismatch. Values are compared exactly, so a
      // nonzero result other than TRUE fails.
      EXPECT_EQ(Call(c.steps[i]), c.steps[i].expected) << c.name << ", step " << i + 1;
    }
    EXPECT_EQ(ReadFile(pmhost::ClassRegistryPath()), c.registryAfter) << c.name;
  }
}

TEST_F(ObjectRegistration, EveryCallFailsOnABadRegistryAndLeavesItAlone) {
  // The last line is neither a section header nor an entry. The entry above it is well formed, yet
  // the calls that name WPLumaris must fail too: one bad line spoils the whole file.
  const std::string corrupt = "[classes]\nWPLumaris = c:\\testclass\\wplumars.dll\nnonsense\n";
  { std::ofstream(pmhost::ClassRegistryPath()) << corrupt; }
  EXPECT_FALSE(WinRegisterObjectClass("WPOtherPad", kLibrary));
  EXPECT_FALSE(WinReplaceObjectClass("WPLaunchPad", "WPLumaris", TRUE));
  EXPECT_FALSE(WinDeregisterObjectClass("WPLumaris"));
  EXPECT_EQ(ReadFile(pmhost::ClassRegistryPath()), corrupt);
}

TEST_F(ObjectRegistration, EveryCallFailsWhenTheRegistryCannotBeWritten) {
  std::string home = pmhost::HomeDirectory();
  // A plain file in the place of a parent directory: nothing can be created beneath it, whatever
  // rights the test runs with.
  std::string blocked = home + "/not-a-directory";
  { std::ofstream(blocked) << "a file where the home should be\n"; }
  setenv("PMSHELL_HOME", (blocked + "/home").c_str(), 1);
  pmhost::SettleHomeDirectory(nullptr);
  EXPECT_FALSE(WinRegisterObjectClass("WPLumaris", kLibrary));
  EXPECT_FALSE(WinReplaceObjectClass("WPLaunchPad", "WPLaunchPad", TRUE));
  EXPECT_FALSE(WinDeregisterObjectClass("WPLumaris"));
  // The variable and the home outlast this test, so both go back for whatever runs next in the
  // process. A failed EXPECT above does not return, so this is still reached.
  setenv("PMSHELL_HOME", home.c_str(), 1);
  pmhost::SettleHomeDirectory(nullptr);
  std::filesystem::remove(blocked);
}

}  // namespace
