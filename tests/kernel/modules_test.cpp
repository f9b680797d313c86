/*
 * Loads the module at TEST_MODULE through the OS/2-style calls and checks what can be reached from
 * its handle: entry points, resources, and the module's own name. The first two tests turn the
 * Linux path into an OS/2 path, load, query and free last, since the handle is refused from then
 * on. The third asks for a file that does not exist and looks at the text left in the caller's
 * buffer.
 */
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
  // Ordinal 0 makes the name decide; with another ordinal the name may be null. The entries return
  // different numbers, 7 and 42, so a call shows which one was found.
  ASSERT_EQ(DosQueryProcAddr(module, 0, "KernelTestUnlisted", &address), NO_ERROR);
  EXPECT_EQ(reinterpret_cast<Entry>(address)(), 7);
  ASSERT_EQ(DosQueryProcAddr(module, 1, nullptr, &address), NO_ERROR);
  EXPECT_EQ(reinterpret_cast<Entry>(address)(), 42);
  EXPECT_EQ(DosQueryProcAddr(module, 2, nullptr, &address), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(DosQueryProcAddr(module, 0, "NoSuchEntry", &address), ERROR_PROC_NOT_FOUND);

  // The same module found again by its path and by an address inside it.
  HMODULE byName, byAddress;
  ASSERT_EQ(DosQueryModuleHandle(os2.c_str(), &byName), NO_ERROR);
  // Fetched again because the two failed lookups above may have changed address.
  ASSERT_EQ(DosQueryProcAddr(module, 1, nullptr, &address), NO_ERROR);
  ASSERT_EQ(DosQueryModuleFromAddress(address, &byAddress), NO_ERROR);
  EXPECT_EQ(byName, module);
  EXPECT_EQ(byAddress, module);
  char name[1024];
  ASSERT_EQ(DosQueryModuleName(module, sizeof name, name), NO_ERROR);
  std::string expected;
  // The name reported has symbolic links resolved, so the expected one starts from the canonical
  // path, not from TEST_MODULE as given.
  ASSERT_TRUE(pmhost::LinuxToOs2Path(std::filesystem::canonical(TEST_MODULE).c_str(), &expected));
  EXPECT_EQ(std::string(name), expected);
  EXPECT_EQ(DosQueryModuleName(module, 4, name), ERROR_BUFFER_OVERFLOW);

  ASSERT_EQ(DosFreeModule(module), NO_ERROR);
  EXPECT_EQ(DosQueryProcAddr(module, 1, nullptr, &address), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFreeModule(module), ERROR_INVALID_HANDLE);
}

TEST(Modules, ResourcesByTypeAndId) {
  std::string os2;
  ASSERT_TRUE(pmhost::LinuxToOs2Path(TEST_MODULE, &os2));
  char failName[256] = {};
  HMODULE module;
  ASSERT_EQ(DosLoadModule(failName, sizeof failName, os2.c_str(), &module), NO_ERROR) << failName;

  PVOID dialog = nullptr;
  ULONG size = 0;
  ASSERT_EQ(DosGetResource(module, RT_DIALOG, 100, &dialog), NO_ERROR);
  ASSERT_EQ(DosQueryResourceSize(module, RT_DIALOG, 100, &size), NO_ERROR);
  // Checked before the comparison, which would otherwise read past a shorter resource.
  ASSERT_GE(size, 4u);
  EXPECT_EQ(std::memcmp(dialog, "DLG1", 4), 0);
  PVOID subtable = nullptr;
  ASSERT_EQ(DosGetResource(module, RT_HELPSUBTABLE, 200, &subtable), NO_ERROR);
  // Words are stored low byte first: 44, 1 is 44 + 1 * 256 = 300.
  const BYTE expected[] = {2, 0, 100, 0, 44, 1, 0, 0, 0, 0};  // 2 words an item; 100 -> 300; end
  ASSERT_EQ(DosQueryResourceSize(module, RT_HELPSUBTABLE, 200, &size), NO_ERROR);
  ASSERT_EQ(size, sizeof expected);
  EXPECT_EQ(std::memcmp(subtable, expected, size), 0);

  // A resource is found by its type and its id together.
  PVOID none = nullptr;
  // Both ids exist, but 200 belongs to the help subtable and 100 to the dialog.
  EXPECT_EQ(DosGetResource(module, RT_DIALOG, 200, &none), ERROR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(DosGetResource(module, RT_HELPTABLE, 100, &none), ERROR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(DosQueryResourceSize(module, RT_DIALOG, 101, &size), ERROR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(DosGetResource(NULLHANDLE, RT_DIALOG, 100, &none), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosGetResource(HMODULE{0x2FFF0001}, RT_DIALOG, 100, &none), ERROR_INVALID_HANDLE);
  // The failed gets above leave the caller's pointer as it was.
  EXPECT_EQ(none, nullptr);

  // Each DosGetResource is given back once; bytes it never gave out are refused.
  PVOID again = nullptr;
  ASSERT_EQ(DosGetResource(module, RT_DIALOG, 100, &again), NO_ERROR);
  EXPECT_EQ(again, dialog);
  EXPECT_EQ(DosFreeResource(dialog), NO_ERROR);
  EXPECT_EQ(DosFreeResource(again), NO_ERROR);
  // The dialog was got twice, so two frees succeed and the third is refused, though the address is
  // the same.
  EXPECT_EQ(DosFreeResource(dialog), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosFreeResource(failName), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosFreeResource(subtable), NO_ERROR);

  ASSERT_EQ(DosFreeModule(module), NO_ERROR);
  EXPECT_EQ(DosGetResource(module, RT_DIALOG, 100, &none), ERROR_INVALID_HANDLE);
}

TEST(Modules, AFailedLoadGivesTheLoadersReason) {
  std::string os2;
  ASSERT_TRUE(pmhost::LinuxToOs2Path("/nonexistent-dir/missing.dll", &os2));
  char failName[256] = {};
  HMODULE module;
  EXPECT_EQ(DosLoadModule(failName, sizeof failName, os2.c_str(), &module), ERROR_MOD_NOT_FOUND);
  EXPECT_NE(std::string(failName).find("missing.dll"), std::string::npos) << failName;
  char tiny[8] = {};
  // A short buffer affects the text alone: the return code is still that of the failed load, not
  // an overflow.
  EXPECT_EQ(DosLoadModule(tiny, sizeof tiny, os2.c_str(), &module), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(std::strlen(tiny), 7u);  // cut to fit, still terminated
  EXPECT_EQ(DosQueryModuleHandle(os2.c_str(), &module), ERROR_MOD_NOT_FOUND);
}

}  // namespace
