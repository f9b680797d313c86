// Reading the class registry: none yet is an empty registry, a registry that is there but cannot
// be read is an error that names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/doscalls.h"
#include "som/class_registry.h"

namespace {

TEST(ClassRegistryRead, NoneYetIsEmptyAndAnUnreadableOneIsAnErrorNamingIt) {
  const std::string path = pmhost::ClassRegistryPath();
  std::filesystem::create_directories(pmhost::HomeDirectory());
  std::filesystem::remove_all(path);

  pmhost::ClassRegistry registry;
  registry.classes["WPStale"] = "c:\\stale.dll";
  std::string error;
  ASSERT_TRUE(pmhost::ReadClassRegistry(&registry, &error)) << error;
  EXPECT_TRUE(registry.classes.empty());
  EXPECT_TRUE(registry.replacements.empty());

  std::filesystem::create_directory(path);
  EXPECT_FALSE(pmhost::ReadClassRegistry(&registry, &error));
  EXPECT_EQ(error, "cannot read " + path + ": Is a directory");
  std::filesystem::remove_all(path);
}

}  // namespace
