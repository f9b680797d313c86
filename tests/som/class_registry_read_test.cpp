// Reading the class registry: none yet is an empty registry, a registry that is there but is
// refused is an error that names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/doscalls.h"
#include "som/class_registry.h"
#include "testclass/odd_files.h"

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

  std::filesystem::remove_all(path);
}

// What is not a regular file, or is far too large to be a registry, is refused at once with a
// message on standard error that names it; the caller learns that it was not read.
TEST(ClassRegistryRead, AFolderAFifoOrAHugeFileIsRefused) {
  const std::string path = pmhost::ClassRegistryPath();
  std::filesystem::create_directories(pmhost::HomeDirectory());
  const struct {
    const char* name;
    bool (*make)(const std::string& path);
  } cases[] = {
      {"a folder", [](const std::string& p) { return std::filesystem::create_directory(p); }},
      {testing_files::kOddFiles[0].name, testing_files::kOddFiles[0].make},
      {testing_files::kOddFiles[1].name, testing_files::kOddFiles[1].make},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path);
    if (!c.make(path)) continue;
    pmhost::ClassRegistry registry;
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pmhost::ReadClassRegistry(&registry, &error));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, path + ": not read");
    EXPECT_NE(said.find(path + ": "), std::string::npos) << said;
  }
  std::filesystem::remove_all(path);
}

}  // namespace
