// Writing the class registry: the home that holds it and every file the write makes there are the
// user's alone whatever the umask, and a file put where the write's temporary file goes is
// removed, never written through.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/doscalls.h"
#include "som/class_registry.h"
#include "testclass/scratch_dir.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ClassRegistryWrite, IsTheUsersAloneAndNeverWritesThroughALink) {
  testing_scratch::ScratchDir root;
  const std::string saved = std::getenv("PMSHELL_HOME") ? std::getenv("PMSHELL_HOME") : "";
  const std::string home = root / "config/pmshell";
  setenv("PMSHELL_HOME", home.c_str(), 1);
  ASSERT_TRUE(pmhost::SettleHomeDirectory(nullptr));
  const std::string victim = root / "victim";
  std::ofstream(victim) << "untouched";
  const mode_t umask = ::umask(0);

  std::string error;
  const bool first = pmhost::UpdateClassRegistry(
      [](pmhost::ClassRegistry& r) {
        r.classes["WPLumaris"] = "c:\\lumaris\\wplumars.dll";
        return true;
      },
      &error);
  // A link left where the next write's temporary file goes.
  std::filesystem::create_symlink(victim, home + "/classes.tmp." + std::to_string(getpid()));
  const bool second = pmhost::UpdateClassRegistry(
      [](pmhost::ClassRegistry& r) {
        r.replacements["WPLaunchPad"] = "WPLumaris";
        return true;
      },
      &error);
  ::umask(umask);
  EXPECT_TRUE(first) << error;
  EXPECT_TRUE(second) << error;

  EXPECT_EQ(ModeOf(root / "config"), 0700u);
  EXPECT_EQ(ModeOf(home), 0700u);
  EXPECT_EQ(ModeOf(home + "/classes"), 0600u);
  EXPECT_EQ(ModeOf(home + "/classes.lock"), 0600u);
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
  pmhost::ClassRegistry registry;
  ASSERT_TRUE(pmhost::ReadClassRegistry(&registry, &error)) << error;
  EXPECT_EQ(registry.replacements.at("WPLaunchPad"), "WPLumaris");

  setenv("PMSHELL_HOME", saved.c_str(), 1);
  pmhost::SettleHomeDirectory(nullptr);
}

}  // namespace
