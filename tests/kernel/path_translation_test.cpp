#include <gtest/gtest.h>

#include "kernel/paths.h"
#include "temp_dir.h"

using namespace pmhost::kernel;

namespace {

class PathTranslation : public ::testing::Test {
 protected:
  PathTranslation() {
    dir_.Write("c/Tools/Config.SYS", "x");
    dir_.Write("d/Data/file.txt", "x");
    dir_.MakeDir("c/Mail");
    dir_.MakeDir("cc");
    map_.drives[2] = Drive{dir_ / "c", DeviceKind::fixed, "HPFS"};
    map_.drives[3] = Drive{dir_ / "d", DeviceKind::fixed, "FAT"};
    map_.drives[4] = Drive{dir_ / "c/Mail", DeviceKind::fixed, "HPFS"};  // inside C:
    current_.drive = 3;
    current_.dirs[2] = "Tools";
    current_.dirs[3] = "Data";
  }

  TempDir dir_;
  DriveMap map_;
  CurrentDirectories current_;
};

TEST_F(PathTranslation, Os2PathsFindTheStoredFiles) {
  struct Case {
    const char* os2;
    const char* linuxPath;  // under the temporary directory
  } cases[] = {
      {"c:\\tools\\config.sys", "c/Tools/Config.SYS"},
      {"C:/TOOLS/CONFIG.SYS", "c/Tools/Config.SYS"},
      {"c:\\\\tools\\\\config.sys", "c/Tools/Config.SYS"},
      {"c:\\tools\\..\\tools\\.\\config.sys", "c/Tools/Config.SYS"},
      {"c:\\..\\..\\tools", "c/Tools"},      // never above the drive's root
      {"config.sys", "c/Tools/Config.SYS"},  // from the current directory of the current drive
      {"\\tools", "c/Tools"},                // from the root of the current drive
      {"D:FILE.TXT", "d/Data/file.txt"},     // from the current directory of drive D:
      {"c:\\tools\\New File.TXT", "c/Tools/New File.TXT"},  // a new name keeps its case
      {"c:\\NoSuchDir\\x.TXT", "c/NoSuchDir/x.TXT"},
      {"c:\\", "c"},
      {"e:\\", "c/Mail"},
  };
  for (const Case& c : cases) {
    std::string linuxPath;
    EXPECT_EQ(TranslateOs2Path(c.os2, map_, current_, &linuxPath), NO_ERROR) << c.os2;
    EXPECT_EQ(linuxPath, dir_ / c.linuxPath) << c.os2;
  }
}

// Two folders whose names differ only in case, as when someone else made "lumaris" beside a
// shared "Lumaris": a component that exists in the case given is taken, never its twin.
TEST_F(PathTranslation, AComponentInTheCaseGivenWinsOverItsTwinInAnotherCase) {
  dir_.MakeDir("c/Shared/Lumaris");
  dir_.Write("c/Shared/lumaris/wplumars.cfg", "someone else's");
  const struct {
    const char* os2;
    const char* linuxPath;
  } cases[] = {
      {"c:\\Shared\\Lumaris\\wplumars.cfg", "c/Shared/Lumaris/wplumars.cfg"},
      {"c:\\SHARED\\Lumaris\\wplumars.cfg", "c/Shared/Lumaris/wplumars.cfg"},
      {"c:\\shared\\lumaris\\wplumars.cfg", "c/Shared/lumaris/wplumars.cfg"},
      {"c:\\Shared\\Lumaris", "c/Shared/Lumaris"},
  };
  for (const auto& c : cases) {
    std::string linuxPath;
    EXPECT_EQ(TranslateOs2Path(c.os2, map_, current_, &linuxPath), NO_ERROR) << c.os2;
    EXPECT_EQ(linuxPath, dir_ / c.linuxPath) << c.os2;
  }
}

TEST_F(PathTranslation, Os2PathsOutsideTheDrivesAreRefused) {
  struct Case {
    const char* os2;
    APIRET error;
  } cases[] = {
      {"q:\\x", ERROR_INVALID_DRIVE},  // no such drive
      {"a:\\x", ERROR_INVALID_DRIVE},
      {"1:\\x", ERROR_INVALID_DRIVE},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    std::string linuxPath;
    EXPECT_EQ(TranslateOs2Path(c.os2, map_, current_, &linuxPath), c.error) << c.os2;
  }
}

TEST_F(PathTranslation, LinuxPathsGoToTheDriveWithTheLongestDirectory) {
  struct Case {
    std::string linuxPath;
    const char* os2;  // null: no drive holds it
  } cases[] = {
      {dir_ / "c/Tools/Config.SYS", "C:\\Tools\\Config.SYS"},
      {dir_ / "c/Mail/box", "E:\\box"},
      {dir_ / "c", "C:\\"},
      {dir_ / "c/Tools/../Mail", "E:\\"},
      {dir_ / "c//Tools/", "C:\\Tools"},
      {dir_ / "cc/x", nullptr},  // a longer name is not inside c
      {"/elsewhere/x", nullptr},
      {"relative/x", nullptr},
  };
  for (const Case& c : cases) {
    ULONG drive = 0;
    std::string relative;
    const bool found = TranslateLinuxPath(c.linuxPath, map_, &drive, &relative);
    EXPECT_EQ(found, c.os2 != nullptr) << c.linuxPath;
    if (found && c.os2 != nullptr) {
      EXPECT_EQ(Os2PathOf(drive, relative), c.os2) << c.linuxPath;
    }
  }
}

}  // namespace
