// The class library as the shell loads it: the six entries by name and by ordinal and its resource
// table, nothing else exported, and the class data records filled when the classes are built.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "kernel/doscalls.h"
#include "som/som.h"

namespace {

// The index is the ordinal, so the order must match the library's. Slot 0 is null because ordinals
// start at 1. The metaclass has its two data records the other way round from the class: 5 is the
// CClassData and 6 the ClassData, against 3 and 2.
const char* const kEntries[] = {
    nullptr,
    "WPLumarisNewClass",
    "WPLumarisClassData",
    "WPLumarisCClassData",
    "M_WPLumarisNewClass",
    "M_WPLumarisCClassData",
    "M_WPLumarisClassData",
};

std::filesystem::path BinDir() {
  const char* dir = std::getenv("LUMARIS_BIN_DIR");
  return dir ? dir : ".";
}

class ExportsTest : public ::testing::Test {
 protected:
  // Drive C: is the build's output folder, so the library is c:\wplumars.dll.
  static void SetUpTestSuite() {
    // A home that is already set is used as it stands; otherwise a fresh temporary folder becomes
    // the home and is put in the environment.
    std::filesystem::path home;
    if (const char* set = std::getenv("PMSHELL_HOME")) {
      home = set;
    } else {
      std::string pattern = (std::filesystem::temp_directory_path() / "lumaris-XXXXXX").string();
      // mkdtemp writes the folder's final name over the X characters, so it needs the string's own
      // writable buffer.
      home = mkdtemp(pattern.data());
      setenv("PMSHELL_HOME", home.c_str(), 1);
    }
    pmhost::SettleHomeDirectory(nullptr);
    std::filesystem::create_directories(home);
    // The drive table has to exist before the load below, which names the library by its C: path.
    // The folder is made absolute because BinDir may answer just ".".
    std::ofstream(home / "drives")
        << "c = " << std::filesystem::absolute(BinDir()).string() << "\n";
    char failure[256] = {};
    ASSERT_EQ(DosLoadModule(failure, sizeof failure, "c:\\wplumars.dll", &module_), NO_ERROR)
        << failure;
  }

  // Loaded once for the suite and shared by its tests; it is static because SetUpTestSuite has no
  // object to keep it in.
  static inline HMODULE module_;
};

TEST_F(ExportsTest, TheSixEntriesAnswerByNameAndByOrdinal) {
  for (ULONG ordinal = 1; ordinal <= 6; ++ordinal) {
    void* byName = nullptr;
    void* byOrdinal = nullptr;
    EXPECT_EQ(DosQueryProcAddr(module_, 0, kEntries[ordinal], &byName), NO_ERROR)
        << kEntries[ordinal];
    EXPECT_EQ(DosQueryProcAddr(module_, ordinal, nullptr, &byOrdinal), NO_ERROR) << ordinal;
    // Without this check two null addresses would pass the comparison that follows.
    EXPECT_NE(byName, nullptr);
    EXPECT_EQ(byName, byOrdinal) << ordinal;
  }
  // Ordinal 7 is the first one past the table, so a seventh entry added to the library fails here.
  void* none = nullptr;
  EXPECT_NE(DosQueryProcAddr(module_, 7, nullptr, &none), NO_ERROR);
}

TEST_F(ExportsTest, NothingElseIsExported) {
  const std::string command =
      "nm -D --defined-only '" + (BinDir() / "wplumars.dll").string() + "' 2>/dev/null";
  // The command sends its error output to /dev/null, so a missing nm shows only as an empty list,
  // which skips the test further down.
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char address[64], kind[8], name[400];
    // Address sanitizer builds add a marker of their own beside each exported variable.
    if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3 &&
        std::string(name).rfind("__odr_asan", 0) != 0) {
      exported.insert(name);
    }
  }
  pclose(pipe);
  if (exported.empty()) GTEST_SKIP() << "nm is not available";
  // The linker's own markers of the data segment's end come with every shared object.
  for (const char* marker : {"__bss_start", "_edata", "_end"}) exported.erase(marker);
  // Starting at the second element leaves out the null slot, from which no std::string may be
  // built.
  std::set<std::string> expected(std::begin(kEntries) + 1, std::end(kEntries));
  expected.insert("ModuleOrdinals");
  expected.insert("ModuleResources");
  EXPECT_EQ(exported, expected);
}

TEST_F(ExportsTest, BuildingTheClassesFillsTheirRecords) {
  using NewClassFn = SOMClass* (*)(long, long);
  // The entries are fetched by ordinal, in the numbering of kEntries: 4 and 1 are the functions
  // that build the metaclass and the class, 2, 3 and 6 the records they fill.
  void* newMeta = nullptr;
  void* newClass = nullptr;
  void* classData = nullptr;
  void* cclassData = nullptr;
  void* metaData = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module_, 4, nullptr, &newMeta), NO_ERROR);
  ASSERT_EQ(DosQueryProcAddr(module_, 1, nullptr, &newClass), NO_ERROR);
  ASSERT_EQ(DosQueryProcAddr(module_, 2, nullptr, &classData), NO_ERROR);
  ASSERT_EQ(DosQueryProcAddr(module_, 3, nullptr, &cclassData), NO_ERROR);
  ASSERT_EQ(DosQueryProcAddr(module_, 6, nullptr, &metaData), NO_ERROR);

  SOMClass* meta = reinterpret_cast<NewClassFn>(newMeta)(1, 2);
  SOMClass* cls = reinterpret_cast<NewClassFn>(newClass)(1, 2);
  ASSERT_NE(meta, nullptr);
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(somClassName(cls), "WPLumaris");
  EXPECT_STREQ(somClassName(meta), "M_WPLumaris");
  // The records are read only now, after both builds, because building is what fills them. They
  // must hold the very objects that the two functions returned, not merely classes of the same
  // name.
  EXPECT_EQ(static_cast<somClassDataStructure*>(classData)->classObject, cls);
  EXPECT_EQ(static_cast<somClassDataStructure*>(metaData)->classObject, meta);
  EXPECT_NE(static_cast<somCClassDataStructure*>(cclassData)->parentMtab, nullptr);
  // The class must hang on the metaclass object built above; a second metaclass made along the way
  // would fail here.
  EXPECT_EQ(somGetMetaclass(cls), meta);
}

}  // namespace
