// Changes of the registry from several threads at once: the lock serialises them, so none is
// lost, and the rename leaves no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kernel/doscalls.h"
#include "som/class_registry.h"

namespace {

TEST(ClassRegistryUpdate, ConcurrentChangesAllArrive) {
  std::filesystem::create_directories(pmhost::HomeDirectory());
  // Starts without a registry, so the final count covers just the entries made below.
  std::filesystem::remove(pmhost::ClassRegistryPath());
  constexpr int kThreads = 4;
  constexpr int kChangesEach = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop goes on changing `t` while the
    // threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < kChangesEach; ++i) {
        std::string error;
        std::string name = "WPClass" + std::to_string(t) + "x" + std::to_string(i);
        // A change reads the registry, alters it and writes it back. If two threads began from the
        // same state, the later write would drop the other's entry. Names differ by thread and
        // step, such as WPClass2x7, so a lost entry shows as fewer than 4 * 10 = 40.
        EXPECT_TRUE(pmhost::UpdateClassRegistry(
            [&](pmhost::ClassRegistry& registry) {
              registry.classes[name] = "c:\\lib\\" + name + ".dll";
              return true;
            },
            &error))
            << error;
      }
    });
  }
  // All writers must be done before the registry is read and the folder searched; a temporary file
  // still in use would otherwise count as left behind.
  for (std::thread& thread : threads) thread.join();

  pmhost::ClassRegistry registry;
  std::string error;
  ASSERT_TRUE(pmhost::ReadClassRegistry(&registry, &error)) << error;
  EXPECT_EQ(registry.classes.size(), static_cast<std::size_t>(kThreads * kChangesEach));
  for (const auto& entry : std::filesystem::directory_iterator(pmhost::HomeDirectory())) {
    EXPECT_EQ(entry.path().filename().string().find("classes.tmp"), std::string::npos)
        << entry.path();
  }
}

TEST(ClassRegistryUpdate, ARefusedChangeLeavesTheFileAsItWas) {
  std::filesystem::create_directories(pmhost::HomeDirectory());
  std::string error;
  ASSERT_TRUE(pmhost::UpdateClassRegistry(
      [](pmhost::ClassRegistry& registry) {
        registry.classes["WPKept"] = "c:\\kept.dll";
        return true;
      },
      &error));
  // The callback empties the registry it is given before refusing. That WPKept is still there
  // afterwards shows that returning false keeps the altered copy from being written.
  EXPECT_FALSE(pmhost::UpdateClassRegistry(
      [](pmhost::ClassRegistry& registry) {
        registry.classes.clear();
        return false;
      },
      &error));
  pmhost::ClassRegistry registry;
  ASSERT_TRUE(pmhost::ReadClassRegistry(&registry, &error));
  EXPECT_EQ(registry.classes.count("WPKept"), 1u);
}

}  // namespace
