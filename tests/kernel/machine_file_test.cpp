/*
 * Gives the machine file parser short texts and checks the fields it fills in or the exact message
 * it reports. The text is passed directly, and m.ini serves just as the name at the head of a
 * message. A key left out leaves its optional field empty, which stands for the real reading of
 * the machine. The temporary folder is there because a drive's dir must exist.
 */
#include "kernel/machine_file.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

using namespace pmhost::kernel;

namespace {

class MachineFileTest : public ::testing::Test {
 protected:
  // Results go into the members, so a test looks at file_ after a success and at error_ after a
  // failure.
  bool Parse(const std::string& text) { return ParseMachineFile(text, "m.ini", &file_, &error_); }

  TempDir dir_;
  MachineFile file_;
  std::string error_;
};

// Also covers a comment after a value, a blank line, a drive letter in either case and a dir that
// ends in a slash.
TEST_F(MachineFileTest, ReadsEveryKey) {
  ASSERT_TRUE(
      Parse("[machine]\n"
            "boot-drive = d                      # letter of the boot drive\n"
            "mem-avail = 6442450944\n"
            "ms-since-boot = 60000\n"
            "date-time = 2026-12-16 12:07:34\n"
            "clock = frozen\n"
            "processors = 2\n"
            "cpu-load = 25\n"
            "\n"
            "[drive c]\n"
            "dir = " +
            dir_.path().string() +
            "/\n"
            "device = network\n"
            "fs = HPFS\n"
            "total = 100000000\n"
            "free = 25000000\n"
            "[drive D]\n"
            "dir = " +
            dir_.path().string() + "\n"))
      << error_;
  // Counted from 1 for A, so d is 4; the drives array counts from 0, so C is at index 2.
  EXPECT_EQ(file_.bootDrive, 4u);
  // Six times 2^30, more than 32 bits can hold.
  EXPECT_EQ(file_.memAvail, 6442450944ull);
  EXPECT_EQ(file_.msSinceBoot, 60000u);
  // The time is taken as UTC: 20803 days of 86400 seconds, plus 43654 seconds for 12:07:34.
  EXPECT_EQ(file_.dateTimeSeconds, 1797422854);
  EXPECT_TRUE(file_.frozen);
  EXPECT_EQ(file_.processors, 2u);
  EXPECT_EQ(file_.cpuLoad, 25u);
  ASSERT_TRUE(file_.drives[2].has_value());
  // The slash at the end of the given dir has been dropped.
  EXPECT_EQ(file_.drives[2]->dir, dir_.path().string());
  EXPECT_EQ(file_.drives[2]->device, DeviceKind::network);
  EXPECT_EQ(file_.drives[2]->fs, "HPFS");
  EXPECT_EQ(file_.drives[2]->total, 100000000u);
  EXPECT_EQ(file_.drives[2]->free, 25000000u);
  ASSERT_TRUE(file_.drives[3].has_value());
  EXPECT_FALSE(file_.drives[3]->fs.has_value());  // the real answer then
  EXPECT_FALSE(file_.drives[4].has_value());
}

TEST_F(MachineFileTest, AnEmptyFileHasNoDrivesAndKeepsEveryRealReading) {
  ASSERT_TRUE(Parse("# nothing\n")) << error_;
  EXPECT_FALSE(file_.memAvail.has_value());
  EXPECT_FALSE(file_.frozen);
  for (const auto& drive : file_.drives) EXPECT_FALSE(drive.has_value());
}

// A fault in a line is reported with that line. A missing dir or too many free bytes shows only
// when the section is complete, at the next header or the end of the text, and is reported with
// the section's header. The 20-digit number is above 2^64 and must be refused, not wrapped.
TEST_F(MachineFileTest, EachFaultIsNamedWithItsLine) {
  const std::string dir = "dir = " + dir_.path().string() + "\n";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"mem-avail = 5\n", "m.ini:1: \"mem-avail\" outside a section"},
      {"[machine]\nmem-avail 5\n", "m.ini:2: expected \"key = value\" or a [section]"},
      {"[machine]\nmem-avail = 5x\n", "m.ini:2: mem-avail must be a number of bytes"},
      {"[machine]\nmem-avail = 99999999999999999999\n",
       "m.ini:2: mem-avail must be a number of bytes"},
      {"[machine]\nboot-drive = 1\n", "m.ini:2: boot-drive must be a drive letter from c to z"},
      {"[machine]\nclock = stopped\n", "m.ini:2: clock must be running or frozen"},
      {"[machine]\ncpu-load = 101\n", "m.ini:2: cpu-load must be a percentage from 0 to 100"},
      {"[machine]\nprocessors = 0\n", "m.ini:2: processors must be a number from 1 to 1024"},
      {"[machine]\n\ndate-time = 2026-02-30 12:00:00\n",
       "m.ini:3: date-time must be a valid \"YYYY-MM-DD HH:MM:SS\""},
      {"[machine]\ncolour = red\n", "m.ini:2: unknown key \"colour\" in [machine]"},
      {"[machines]\n", "m.ini:1: unknown section [machines]"},
      {"[machine\n", "m.ini:1: a section header ends with ]"},
      {"[drive b]\n", "m.ini:1: \"b\" is not a drive letter from c to z"},
      {"[drive c]\n" + dir + "[drive c]\n", "m.ini:3: drive c is given twice"},
      {"[drive c]\ndevice = fixed\n[machine]\n", "m.ini:1: drive has no \"dir\""},
      {"[drive c]\ndevice = fixed\n", "m.ini:1: drive has no \"dir\""},
      {"[drive c]\ndir = /no/such/dir/here\n",
       "m.ini:2: dir /no/such/dir/here is not an existing directory"},
      {"[drive c]\ndir = relative\n", "m.ini:2: dir must be an absolute path"},
      {"[drive c]\n" + dir + "device = floppy\n",
       "m.ini:3: device must be fixed, removable, cdrom or network"},
      {"[drive c]\n" + dir + "size = 5\n", "m.ini:3: unknown key \"size\" in a drive section"},
      {"[drive c]\n" + dir + "total = 10\nfree = 20\n",
       "m.ini:1: drive has more free bytes than total bytes"},
  };
  // The same file_ is used for each text, so a parse must not count drives left by the last one:
  // after the case that gives c twice, the next ones open [drive c] again and expect other
  // messages.
  for (const Case& c : cases) {
    EXPECT_FALSE(Parse(c.text)) << c.text;
    EXPECT_EQ(error_, c.error) << c.text;
  }
}

}  // namespace
