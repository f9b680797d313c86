/*
 * Checks the calls that set and query the current drive and directory, on a simulated machine
 * whose drives C: and D: are folders in a temporary directory. The tests compare what the calls
 * report with the working directory of the real process, which has to follow the current drive.
 * The fixture changes the state of the whole process, so it puts both the directory and the
 * machine back at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "kernel/doscalls.h"
#include "temp_dir.h"

namespace {

std::string WorkingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// Drive 0 means the current one. The answer has no drive letter and no leading backslash, so a
// root directory is an empty string.
std::string CurrentDir(ULONG drive) {
  char buffer[256];
  ULONG size = sizeof buffer;
  EXPECT_EQ(DosQueryCurrentDir(drive, buffer, &size), NO_ERROR);
  return buffer;
}

// Drives count from 1, so 3 is C: and 4 is D:.
ULONG CurrentDrive() {
  ULONG drive = 0, logical = 0;
  EXPECT_EQ(DosQueryCurrentDisk(&drive, &logical), NO_ERROR);
  return drive;
}

// Two drives of a simulated machine; the test starts inside C:\Work.
class CurrentDirectoryTest : public ::testing::Test {
 protected:
  CurrentDirectoryTest() : saved_(WorkingDirectory()) {
    dir_.MakeDir("c/Work/Deeper");
    dir_.MakeDir("d/Mail");
    ReplaceFile(dir_ / "m.ini",
                "[drive c]\ndir = " + (dir_ / "c") + "\n[drive d]\ndir = " + (dir_ / "d") + "\n");
    // Comes before the simulated machine starts, which takes its first drive and directory from
    // where the process is.
    EXPECT_EQ(chdir((dir_ / "c/Work").c_str()), 0);
    std::string error;
    EXPECT_TRUE(pmhost::UseSimulatedMachine((dir_ / "m.ini").c_str(), &error)) << error;
  }
  ~CurrentDirectoryTest() override {
    EXPECT_EQ(chdir(saved_.c_str()), 0);
    pmhost::UseLinuxMachine();
  }

  TempDir dir_;
  std::string saved_;
};

TEST_F(CurrentDirectoryTest, StartsWhereTheProcessWorks) {
  EXPECT_EQ(CurrentDrive(), 3u);
  EXPECT_EQ(CurrentDir(0), "Work");
  EXPECT_EQ(CurrentDir(4), "");
}

TEST_F(CurrentDirectoryTest, SettingTheDirectoryOfTheCurrentDriveMovesTheProcess) {
  ASSERT_EQ(DosSetCurrentDir("c:\\WORK\\deeper"), NO_ERROR);
  EXPECT_EQ(CurrentDir(3), "Work\\Deeper");  // as stored on disk
  EXPECT_EQ(WorkingDirectory(), dir_ / "c/Work/Deeper");

  ASSERT_EQ(DosSetCurrentDir(".."), NO_ERROR);  // relative to the current directory
  EXPECT_EQ(CurrentDir(3), "Work");
  EXPECT_EQ(WorkingDirectory(), dir_ / "c/Work");
}

TEST_F(CurrentDirectoryTest, AnotherDriveKeepsItsDirectoryUntilItBecomesCurrent) {
  ASSERT_EQ(DosSetCurrentDir("d:\\mail"), NO_ERROR);
  EXPECT_EQ(CurrentDir(4), "Mail");
  EXPECT_EQ(WorkingDirectory(), dir_ / "c/Work");

  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  EXPECT_EQ(CurrentDrive(), 4u);
  EXPECT_EQ(WorkingDirectory(), dir_ / "d/Mail");
  ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
  EXPECT_EQ(WorkingDirectory(), dir_ / "c/Work");
}

TEST_F(CurrentDirectoryTest, FaultsLeaveEverythingAsItWas) {
  EXPECT_EQ(DosSetCurrentDir("c:\\nowhere"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosSetCurrentDir("q:\\"), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetDefaultDisk(5), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetDefaultDisk(0), ERROR_INVALID_DRIVE);
  char small[4];
  ULONG size = sizeof small;
  // Four bytes would hold "Work" but not its closing zero, so the call fails and reports the size
  // it needs.
  EXPECT_EQ(DosQueryCurrentDir(0, small, &size), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, 5u);  // "Work" and its zero
  EXPECT_EQ(CurrentDrive(), 3u);
  EXPECT_EQ(CurrentDir(0), "Work");
  EXPECT_EQ(WorkingDirectory(), dir_ / "c/Work");
}

}  // namespace
