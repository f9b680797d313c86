// Where the swap file is found, and the MEM and SFS figures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "metrics/metrics.h"
#include "metrics/swap_file.h"
#include "test_machine.h"

namespace {

// Checks what ReadSwapPath takes from CONFIG.SYS and when the SFS and MEM figures are written and
// marked for redrawing. ReadSwapPath leaves the file's path, the reserve and the drive number in
// globals, and UpdateSwapFileSize later measures the file at that path. A machine must be in use
// before anything is read, and the globals are reset around each test. Clearing RedrawMask with
// exchange lets each step see only its own bits.
class SwapPathTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMetricsForTest(); }
  void TearDown() override { ResetMetricsForTest(); }

  TestMachine machine_;
};

struct SwapPathCase {
  const char* name;
  const char* configSys;
  const char* swapFilePath;
  // In bytes, while the line counts in units of 1024: 2048 there is 2097152 here. 0 when the line
  // gives no number.
  LLONG swapMinFree;
  // Counts from a: as 1. It comes from the path's first character even when that is no letter: a
  // backslash is 92, and 92 - 97 + 1 is -4.
  LONG swapDriveNumber;
};

// The word is looked for anywhere in the text, so a REM line or a longer word that contains it
// counts, and the first match wins. Line ends are blanks like any other between the equals sign,
// the directory and the number. The path is stored in lower case.
TEST_F(SwapPathTest, ReadsTheFirstSwapPathOfConfigSys) {
  // With the 12 characters of "\swapper.dat" this makes a path of 259. One character more and the
  // whole line is dropped: no path, no reserve, and the boot drive c: stays the swap drive.
  const std::string longDirectory = "c:\\" + std::string(244, 'd');  // 247 characters
  const std::string tooLongDirectory = longDirectory + "d";
  const std::string longLine = "SWAPPATH=" + longDirectory + " 64\r\n";
  const std::string tooLongLine = "SWAPPATH=" + tooLongDirectory + " 64\r\n";
  const std::string longPath = longDirectory + "\\swapper.dat";

  const SwapPathCase cases[] = {
      {"typical line", "PROTSHELL=X\r\nSWAPPATH=C:\\SWAP 2048 2048\r\nSET A=B\r\n",
       "c:\\swap\\swapper.dat", 2097152, 3},
      {"blanks around the equals sign", "SWAPPATH = D:\\SWAP 1024 4096\r\n",
       "d:\\swap\\swapper.dat", 1048576, 4},
      {"no numbers", "SWAPPATH=C:\\SWAP\r\n", "c:\\swap\\swapper.dat", 0, 3},
      {"a REM line before the real one", "REM SWAPPATH=E:\\OLD 100\r\nSWAPPATH=C:\\SWAP 2048\r\n",
       "e:\\old\\swapper.dat", 102400, 5},
      {"inside a longer word", "MYSWAPPATHS=F:\\X 1\r\n", "f:\\x\\swapper.dat", 1024, 6},
      {"trailing backslash", "SWAPPATH=C:\\ 2048\r\n", "c:\\\\swapper.dat", 2097152, 3},
      {"no drive letter", "SWAPPATH=\\SWAP 512\r\n", "\\swap\\swapper.dat", 524288, -4},
      {"equals sign and words on later lines", "SWAPPATH\r\n=\r\n\tC:\\Swap\\Page\r\n  16\r\n",
       "c:\\swap\\page\\swapper.dat", 16384, 3},
      {"no SWAPPATH line", "PROTSHELL=X\r\nSET SWAP=C:\\\r\n", "", 0, 3},
      {"no equals sign after it", "SWAPPATH C:\\SWAP 2048\r\n", "", 0, 3},
      {"longest directory that fits", longLine.c_str(), longPath.c_str(), 65536, 3},
      {"directory too long for the path", tooLongLine.c_str(), "", 0, 3},
  };
  for (const SwapPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMetricsForTest();
    machine_.WriteFile('c', "CONFIG.SYS", c.configSys);
    machine_.Use({{.letter = 'c'}});
    ReadSwapPath();
    EXPECT_STREQ(SwapFilePath, c.swapFilePath);
    EXPECT_EQ(SwapMinFree, c.swapMinFree);
    EXPECT_EQ(SwapDriveNumber, c.swapDriveNumber);
  }
}

TEST_F(SwapPathTest, ConfigSysIsReadFromTheBootDrive) {
  machine_.WriteFile('c', "config.sys", "SWAPPATH=C:\\WRONG 1\r\n");
  machine_.WriteFile('d', "config.sys", "SWAPPATH=D:\\SWAP 2\r\n");
  // The last argument makes d: the boot drive although c: is listed first, so the file on c: must
  // be ignored.
  machine_.Use({{.letter = 'c'}, {.letter = 'd'}}, 'd');
  ReadSwapPath();
  EXPECT_STREQ(SwapFilePath, "d:\\swap\\swapper.dat");
  EXPECT_EQ(SwapMinFree, 2048);
  EXPECT_EQ(SwapDriveNumber, 4);
}

TEST_F(SwapPathTest, WithoutConfigSysTheKernelSwapFileIsUsed) {
  machine_.Use({{.letter = 'c'}});
  std::string kernelSwapFile;
  // The answer depends on the machine that runs the test, so it is asked first and both outcomes
  // have their own expectations.
  const bool kernelHasOne = pmhost::QueryKernelSwapFile(&kernelSwapFile);
  ReadSwapPath();
  EXPECT_EQ(SwapMinFree, 0);
  if (kernelHasOne) {
    EXPECT_EQ(SwapFilePath, kernelSwapFile);
  } else {
    EXPECT_STREQ(SwapFilePath, "");
    EXPECT_EQ(SwapDriveNumber, 3) << "the boot drive stays the swap drive";
    EXPECT_EQ(MetricItems[METRIC_SFS - METRIC_MEM].textLength, 0) << "SFS stays empty";
  }
}

TEST_F(SwapPathTest, SwapFileSizeIsShownFromItsFirstReadingAndOnChange) {
  machine_.WriteFile('c', "config.sys", "SWAPPATH=C:\\SWAP 2048\r\n");
  // An empty swap file is a reading like any other.
  machine_.WriteFile('c', "swap/SWAPPER.DAT", "");
  machine_.Use({{.letter = 'c'}});
  // ReadSwapPath itself takes the first size reading; no separate update call is needed for SFS to
  // appear.
  ReadSwapPath();
  const MetricItem& sfs = MetricItems[METRIC_SFS - METRIC_MEM];
  EXPECT_STREQ(sfs.text, "0.0");
  EXPECT_EQ(RedrawMask.exchange(0), REDRAW_SFS);

  UpdateSwapFileSize();
  EXPECT_EQ(RedrawMask.load(), 0u) << "an unchanged size raises nothing";

  // 10240000 bytes are exactly ten of the panel's units of 1024000.
  std::filesystem::resize_file(machine_.DriveDir('c') / "swap/SWAPPER.DAT", 10240000);
  UpdateSwapFileSize();
  EXPECT_STREQ(sfs.text, "10.0");
  EXPECT_EQ(sfs.lastValue, 10240000);
  EXPECT_EQ(RedrawMask.exchange(0), REDRAW_SFS);

  // A swap file that disappears keeps its last figure.
  std::filesystem::remove(machine_.DriveDir('c') / "swap/SWAPPER.DAT");
  UpdateSwapFileSize();
  EXPECT_STREQ(sfs.text, "10.0");
  EXPECT_EQ(RedrawMask.load(), 0u);
}

TEST_F(SwapPathTest, FreeMemoryIsShownFromItsFirstReadingAndOnChange) {
  const MetricItem& mem = MetricItems[METRIC_MEM - METRIC_MEM];
  // The last argument is the available memory. A first reading of 0 must be shown although it
  // equals a value that was never set.
  machine_.Use({{.letter = 'c'}}, 'c', 0);
  UpdateFreeMemory();
  EXPECT_STREQ(mem.text, "0.0");
  EXPECT_EQ(RedrawMask.exchange(0), REDRAW_MEM);

  UpdateFreeMemory();
  EXPECT_EQ(RedrawMask.load(), 0u);

  // 8 GiB: beyond any 32-bit count.
  machine_.Use({{.letter = 'c'}}, 'c', 8589934592);
  UpdateFreeMemory();
  EXPECT_EQ(mem.lastValue, 8589934592);
  // 8589934592 / 1024000 is 8388.608.
  EXPECT_STREQ(mem.text, "8388.6");
  EXPECT_EQ(RedrawMask.exchange(0), REDRAW_MEM);
}

}  // namespace
