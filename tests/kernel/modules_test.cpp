#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "kernel/doscalls.h"

namespace {

using Entry = int (*)();

TEST(Modules, EntriesByNameAndByOrdinal) {
  std::string os2;
  ASSERT_TRUE(pmhost::LinuxToOs2Path(TEST_MODULE, &os2));
  char failName[256] = {};
  HMODULE module;
  ASSERT_EQ(DosLoadModule(failName, sizeof failName, os2.c_str(), &module), NO_ERROR) << failName;

  void* address = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module, 0, "KernelTestUnlisted", &address), NO_ERROR);
  EXPECT_EQ(reinterpret_cast<Entry>(address)(), 7);
  ASSERT_EQ(DosQueryProcAddr(module, 1, nullptr, &address), NO_ERROR);
  EXPECT_EQ(reinterpret_cast<Entry>(address)(), 42);
  EXPECT_EQ(DosQueryProcAddr(module, 2, nullptr, &address), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(DosQueryProcAddr(module, 0, "NoSuchEntry", &address), ERROR_PROC_NOT_FOUND);

  // The same module found again by its path and by an address inside it.
  HMODULE byName, byAddress;
  ASSERT_EQ(DosQueryModuleHandle(os2.c_str(), &byName), NO_ERROR);
  ASSERT_EQ(DosQueryProcAddr(module, 1, nullptr, &address), NO_ERROR);
  ASSERT_EQ(DosQueryModuleFromAddress(address, &byAddress), NO_ERROR);
  EXPECT_EQ(byName, module);
  EXPECT_EQ(byAddress, module);
  char name[1024];
  ASSERT_EQ(DosQueryModuleName(module, sizeof name, name), NO_ERROR);
  std::string expected;
  ASSERT_TRUE(pmhost::LinuxToOs2Path(std::filesystem::canonical(TEST_MODULE).c_str(), &expected));
  EXPECT_EQ(std::string(name), expected);
  EXPECT_EQ(DosQueryModuleName(module, 4, name), ERROR_BUFFER_OVERFLOW);

  ASSERT_EQ(DosFreeModule(module), NO_ERROR);
  EXPECT_EQ(DosQueryProcAddr(module, 1, nullptr, &address), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFreeModule(module), ERROR_INVALID_HANDLE);
}

TEST(Modules, AFailedLoadGivesTheLoadersReason) {
  std::string os2;
  ASSERT_TRUE(pmhost::LinuxToOs2Path("/nonexistent-dir/missing.dll", &os2));
  char failName[256] = {};
  HMODULE module;
  EXPECT_EQ(DosLoadModule(failName, sizeof failName, os2.c_str(), &module), ERROR_MOD_NOT_FOUND);
  EXPECT_NE(std::string(failName).find("missing.dll"), std::string::npos) << failName;
  char tiny[8] = {};
  EXPECT_EQ(DosLoadModule(tiny, sizeof tiny, os2.c_str(), &module), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(std::strlen(tiny), 7u);  // cut to fit, still terminated
  EXPECT_EQ(DosQueryModuleHandle(os2.c_str(), &module), ERROR_MOD_NOT_FOUND);
}

}  // namespace
