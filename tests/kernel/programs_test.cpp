/*
 * Starts a small probe program through DosExecPgm and checks where it ran, what it was given and
 * what the caller is left with. The fixture lays out two directories as drives C: and D: of a
 * simulated machine, with the probe on D: and the caller on C:. The probe writes its findings to
 * probe.txt in its working directory, so a test must wait until the child is reaped before it
 * looks there.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "kernel/child_processes.h"
#include "kernel/doscalls.h"
#include "temp_dir.h"

namespace {

std::string WorkingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// A child that has ended keeps its /proc entry until it is waited for, so a missing entry proves
// that it was reaped.
bool IsZombieOrAlive(pid_t pid) {
  return std::filesystem::exists("/proc/" + std::to_string(pid));
}

class ProgramsTest : public ::testing::Test {
 protected:
  // saved_ is set before the body runs, and so before chdir leaves the original directory.
  ProgramsTest() : saved_(WorkingDirectory()) {
    setenv("KERNEL_PROBE_MARK", "from-the-caller", 1);
    // The reader and its own directory live on drive D:; the caller works on C:.
    dir_.MakeDir("c/Work");
    dir_.MakeDir("d/Reader");
    std::filesystem::copy_file(EXEC_PROBE, dir_ / "d/Reader/probe");
    ReplaceFile(dir_ / "m.ini",
                "[drive c]\ndir = " + (dir_ / "c") + "\n[drive d]\ndir = " + (dir_ / "d") + "\n");
    EXPECT_EQ(chdir((dir_ / "c/Work").c_str()), 0);
    std::string error;
    EXPECT_TRUE(pmhost::UseSimulatedMachine((dir_ / "m.ini").c_str(), &error)) << error;
  }
  // The body runs before dir_ is destroyed, so the process has left the temporary directory by the
  // time it is removed.
  ~ProgramsTest() override {
    unsetenv("KERNEL_PROBE_MARK");
    EXPECT_EQ(chdir(saved_.c_str()), 0);
    pmhost::UseLinuxMachine();
  }

  TempDir dir_;
  std::string saved_;
};

TEST_F(ProgramsTest, StartsInTheCurrentDirectoryAndIsReaped) {
  // As a mail reader is started: its directory is made current first.
  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("d:\\reader"), NO_ERROR);
  char failName[256] = {};
  RESULTCODES result;
  ASSERT_EQ(DosExecPgm(failName, sizeof failName, EXEC_ASYNC, nullptr, nullptr, &result,
                       "d:\\READER\\probe"),
            NO_ERROR)
      << failName;
  // For an asynchronous start codeResult carries the process id of the child.
  const pid_t pid = static_cast<pid_t>(result.codeResult);
  ASSERT_TRUE(pmhost::kernel::WaitUntilReaped(pid, 30000));
  EXPECT_FALSE(IsZombieOrAlive(pid));

  // The program ran there, with the caller's environment and no argument strings.
  EXPECT_EQ(ReadWhole(dir_ / "d/Reader/probe.txt"), dir_ / "d/Reader" + "\nfrom-the-caller\n1\n");
  // Starting it changed nothing of the caller's drives and directories.
  ULONG drive = 0, logical = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&drive, &logical), NO_ERROR);
  // Disks count from 1 for A:, so 4 is D:, as set above.
  EXPECT_EQ(drive, 4u);
  char dir[256];
  ULONG size = sizeof dir;
  ASSERT_EQ(DosQueryCurrentDir(3, dir, &size), NO_ERROR);
  // The current directory comes back without drive letter or leading backslash. C: still has the
  // one the fixture entered.
  EXPECT_STREQ(dir, "Work");
  // The call takes the size by pointer and may change it, so it is set again before the next one.
  size = sizeof dir;
  ASSERT_EQ(DosQueryCurrentDir(4, dir, &size), NO_ERROR);
  EXPECT_STREQ(dir, "Reader");
  // Making D:\Reader current also moved the Linux working directory of this process.
  EXPECT_EQ(WorkingDirectory(), dir_ / "d/Reader");
}

TEST_F(ProgramsTest, ANameWithoutDirectoryIsFoundThroughThePath) {
  const std::string savedPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", (dir_ / "d/Reader").c_str(), 1);
  RESULTCODES result;
  const APIRET rc = DosExecPgm(nullptr, 0, EXEC_ASYNC, nullptr, nullptr, &result, "probe");
  // Restored before the assertion, which would leave the test at once and keep the changed PATH
  // for later tests.
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(rc, NO_ERROR);
  ASSERT_TRUE(pmhost::kernel::WaitUntilReaped(static_cast<pid_t>(result.codeResult), 30000));
  // It ran in the caller's current directory, not its own.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "c/Work/probe.txt"));
}

TEST_F(ProgramsTest, FaultsAreReportedWithTheProgramsName) {
  char failName[256] = {};
  RESULTCODES result;
  EXPECT_EQ(DosExecPgm(failName, sizeof failName, EXEC_ASYNC, nullptr, nullptr, &result,
                       "d:\\reader\\missing.exe"),
            ERROR_FILE_NOT_FOUND);
  // The name comes back as the caller wrote it, not as a Linux path.
  EXPECT_STREQ(failName, "d:\\reader\\missing.exe");
  // Argument strings must end with two zero bytes and start with the program name; a lone "args"
  // is refused even though the program exists.
  EXPECT_EQ(DosExecPgm(failName, sizeof failName, EXEC_ASYNC, "args\0", nullptr, &result,
                       "d:\\reader\\probe"),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(
      DosExecPgm(failName, sizeof failName, 0, nullptr, nullptr, &result, "d:\\reader\\probe"),
      ERROR_INVALID_FUNCTION);
  EXPECT_EQ(
      DosExecPgm(failName, sizeof failName, EXEC_ASYNC, nullptr, nullptr, &result, "q:\\probe"),
      ERROR_INVALID_DRIVE);
}

}  // namespace
