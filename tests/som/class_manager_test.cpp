// The class manager answers the library path under which a class was registered.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kernel/doscalls.h"
#include "som/class_registry.h"
#include "som/som.h"

namespace {

TEST(ClassManager, LocatesTheRegisteredLibraryAsAnOs2Path) {
  std::filesystem::create_directories(pmhost::HomeDirectory());
  {
    // The inner block closes the stream, so the whole text is in the file before the lookup reads
    // it. Truncating drops entries left by an earlier test.
    std::ofstream registry(pmhost::ClassRegistryPath(), std::ios::trunc);
    registry << "[classes]\nWPLumaris = c:\\Tools\\Panel Dir\\wplumars.dll\n[replacements]\n";
  }
  somId id = somIdFromString("WPLumaris");
  ASSERT_NE(id, nullptr);
  EXPECT_STREQ(*id, "WPLumaris");
  // The path found belongs to the caller, who frees it with SOMFree, as with the id. An
  // unregistered class gives null and leaves no path to free.
  char* path = _somLocateClassFile(SOMClassMgrObject, id, 1, 2);
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, "c:\\Tools\\Panel Dir\\wplumars.dll");
  SOMFree(path);
  SOMFree(id);

  somId unknown = somIdFromString("WPUnknown");
  EXPECT_EQ(_somLocateClassFile(SOMClassMgrObject, unknown, 1, 2), nullptr);
  SOMFree(unknown);
  // Removed so that tests sharing this home don't find the entry.
  std::remove(pmhost::ClassRegistryPath().c_str());
}

TEST(Trace, PrintsAtOnceToStandardOutput) {
  testing::internal::CaptureStdout();
  somPrintf("\"%s\": %d:\tIn %s:%s \n", "FILE", 12, "Class", "method");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\"FILE\": 12:\tIn Class:method \n");
}

}  // namespace
