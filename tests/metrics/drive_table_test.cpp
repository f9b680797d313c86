// Which drives get a pie, their free space, and the swap drive's figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metrics/metrics.h"
#include "test_machine.h"

namespace {

// Runs BuildDriveTable and UpdateDriveSpace on simulated machines and checks the rows, the pie
// angles, the ASS item and the bits raised in RedrawMask. A test describes its drives with
// TestMachine, then builds the table. Where the swap drive matters, ReadSwapPath has to run before
// the build, which works out the swap figures from what it found. All results are globals that
// outlast a test, so the fixture resets them on both sides.
class DriveTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMetricsForTest(); }
  void TearDown() override { ResetMetricsForTest(); }

  // Keeps the table's order, so comparing with a list checks the order of the drives as well as
  // the choice.
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (LONG i = 0; i < DriveCount; ++i) names.emplace_back(DriveTable[i].name);
    return names;
  }

  // C: the swap drive with a quarter free, D: half free; nothing marked for redrawing yet.
  void StartWithSwapDriveCAndDriveD() {
    machine_.WriteFile('c', "config.sys", "SWAPPATH=C:\\SWAP 0\r\n");
    machine_.Use({{.letter = 'c', .totalBytes = 100000000, .freeBytes = 25000000},
                  {.letter = 'd', .totalBytes = 100000000, .freeBytes = 50000000}});
    ReadSwapPath();
    BuildDriveTable();
    // Building raises the listed drives' bits; clearing them lets a test see only what a later
    // update raises.
    RedrawMask.store(0);
  }

  TestMachine machine_;
};

// MetricItems is indexed by the distance of an id from METRIC_MEM, not by the id itself.
const MetricItem& Ass() {
  return MetricItems[METRIC_ASS - METRIC_MEM];
}

// Both properties must fit: e: has a listed file system on a network device, while g: and h: are
// fixed disks with a file system that is not listed.
TEST_F(DriveTableTest, ListsOnlyFixedDisksWithALocalFileSystem) {
  machine_.Use({
      {.letter = 'c', .fileSystem = "HPFS"},
      {.letter = 'd', .device = "cdrom", .fileSystem = "CDFS"},
      {.letter = 'e', .device = "network", .fileSystem = "HPFS"},
      {.letter = 'f', .device = "removable", .fileSystem = "FAT"},
      {.letter = 'g', .fileSystem = "FAT32"},
      {.letter = 'h', .fileSystem = "TMPFS"},
      {.letter = 'i', .fileSystem = "EXT4"},
      {.letter = 'j', .fileSystem = "FUSEBLK"},
      {.letter = 'k', .fileSystem = "REISERFS"},
      {.letter = 'l', .fileSystem = "NILFS2"},
      {.letter = 'z', .fileSystem = "FAT"},
  });
  BuildDriveTable();

  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"c:", "i:", "j:", "k:", "l:", "z:"}));
  // Drive numbers count from a: as 1, so c: is 3, i: is 9 and z: is 26, and the number is also the
  // drive's bit in RedrawMask.
  EXPECT_EQ(DriveTable[0].driveNumber, 3);
  EXPECT_EQ(DriveTable[1].driveNumber, 9);
  EXPECT_EQ(DriveTable[5].driveNumber, 26);
  EXPECT_EQ(RedrawMask.load(),
            (1u << 3) | (1u << 9) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 26));
}

// d: sits in row 0 but raises bit 4, which is 0x10: the bit comes from the drive number and not
// from the row.
TEST_F(DriveTableTest, DriveBitFollowsTheDriveNumber) {
  machine_.Use({{.letter = 'c', .device = "cdrom", .fileSystem = "CDFS"}, {.letter = 'd'}});
  BuildDriveTable();
  ASSERT_EQ(DriveCount, 1);
  EXPECT_STREQ(DriveTable[0].name, "d:");
  EXPECT_EQ(RedrawMask.load(), 0x00000010u);
}

TEST_F(DriveTableTest, NoListedDriveGivesAnEmptyTable) {
  machine_.Use({{.letter = 'c', .device = "network", .fileSystem = "NFS"}});
  BuildDriveTable();
  EXPECT_EQ(DriveCount, 0);
  EXPECT_EQ(RedrawMask.load(), 0u);
  EXPECT_EQ(Ass().textLength, 0);
}

TEST_F(DriveTableTest, WorkedExampleOfAnOrdinaryDrive) {
  machine_.Use({{.letter = 'c', .totalBytes = 100000000, .freeBytes = 25000000}});
  BuildDriveTable();
  ASSERT_EQ(DriveCount, 1);
  EXPECT_EQ(DriveTable[0].totalBytes, 100000000u);
  EXPECT_EQ(DriveTable[0].freeBytes, 25000000u);
  // The panel's unit is 1024000 bytes: 25000000 / 1024000 is 24.41, shown with one decimal.
  EXPECT_STREQ(DriveTable[0].text, "24.4");
  // 75 of 100 million bytes are used, and three quarters of 360 degrees is 270.
  EXPECT_EQ(DriveTable[0].usedAngle, 270);
  EXPECT_EQ(Ass().textLength, 0) << "no swap drive, no ASS";
}

TEST_F(DriveTableTest, WorkedExampleOfTheSwapDrive) {
  machine_.WriteFile('c', "config.sys", "SWAPPATH=C:\\SWAP 2048 4096\r\n");
  machine_.WriteFile('c', "swap/swapper.dat", std::string(4194304, 's'));
  machine_.Use({{.letter = 'c', .totalBytes = 100000000, .freeBytes = 25000000}});
  ReadSwapPath();
  BuildDriveTable();

  ASSERT_EQ(DriveCount, 1);
  EXPECT_STREQ(DriveTable[0].text, "24.4");
  // ASS is the free space less the reserve, the first number of the SWAPPATH line in units of 1024
  // bytes: 25000000 - 2048 * 1024 = 22902848, or 22.4 in the panel's unit.
  EXPECT_EQ(Ass().lastValue, 22902848);
  EXPECT_STREQ(Ass().text, "22.4");
  // The swap file is taken out of the used part: (75000000 - 4194304) / 100000000 * 360 is 254.9,
  // cut to 254. The file's own slice is 15.1 degrees, cut to 15, and the 22902848 bytes still open
  // to swapping give 82.4, cut to 82.
  EXPECT_EQ(DriveTable[0].usedAngle, 254);
  EXPECT_EQ(SwapFileAngle, 15);
  EXPECT_EQ(SwapAvailAngle, 82);
  EXPECT_EQ(RedrawMask.load() & ((1u << 3) | REDRAW_ASS), (1u << 3) | REDRAW_ASS);
}

TEST_F(DriveTableTest, SwapDriveWithLessRoomThanTheReserveGoesNegative) {
  machine_.WriteFile('c', "config.sys", "SWAPPATH=C:\\SWAP 2048\r\n");
  machine_.Use({{.letter = 'c', .totalBytes = 100000000, .freeBytes = 1000000}});
  ReadSwapPath();
  BuildDriveTable();
  EXPECT_EQ(Ass().lastValue, 1000000 - 2097152);
  EXPECT_STREQ(Ass().text, "-1.1");
  // -1097152 bytes of 100000000 make -3.95 degrees, and the fraction is cut towards zero.
  EXPECT_EQ(SwapAvailAngle, -3);
}

// Without a SWAPPATH line the reserve is 0, so ASS equals the free space. There is no swap file
// slice either, and the pie is that of an ordinary drive.
TEST_F(DriveTableTest, WithoutSwapPathTheBootDriveIsTheSwapDrive) {
  machine_.WriteFile('c', "config.sys", "REM nothing here\r\n");
  machine_.Use({{.letter = 'c', .totalBytes = 100000000, .freeBytes = 25000000}});
  ReadSwapPath();
  BuildDriveTable();
  EXPECT_EQ(Ass().lastValue, 25000000);
  EXPECT_STREQ(Ass().text, "24.4");
  EXPECT_EQ(SwapFileAngle, 0);
  EXPECT_EQ(SwapAvailAngle, 90);
  EXPECT_EQ(DriveTable[0].usedAngle, 270);
}

TEST_F(DriveTableTest, ASwapFileOffTheListedDrivesGivesNoAss) {
  const struct {
    const char* name;
    const char* configSys;
  } cases[] = {
      {"no drive letter", "SWAPPATH=\\SWAP 512\r\n"},
      {"a network drive", "SWAPPATH=E:\\SWAP 512\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the state of the one before has to go first.
    ResetMetricsForTest();
    machine_.WriteFile('c', "config.sys", c.configSys);
    machine_.Use({{.letter = 'c', .totalBytes = 100000000, .freeBytes = 25000000},
                  {.letter = 'e', .device = "network", .fileSystem = "HPFS"}});
    ReadSwapPath();
    BuildDriveTable();
    ASSERT_EQ(DriveCount, 1);
    EXPECT_EQ(DriveTable[0].usedAngle, 270) << "an ordinary drive's pie";
    EXPECT_EQ(Ass().textLength, 0);
    EXPECT_EQ(RedrawMask.load() & REDRAW_ASS, 0u);
    EXPECT_EQ(SwapFileAngle, 0);
  }
}

// A free space of 0 looks the same as a zeroed row, so a plain comparison with the previous value
// would see no change. The text must still appear, on the swap drive c: as well as on the ordinary
// drive d:.
TEST_F(DriveTableTest, FirstReadingOfAFullDriveIsShown) {
  machine_.WriteFile('c', "config.sys", "REM nothing here\r\n");
  machine_.Use({{.letter = 'c', .totalBytes = 100000000, .freeBytes = 0},
                {.letter = 'd', .totalBytes = 100000000, .freeBytes = 0}});
  ReadSwapPath();
  BuildDriveTable();
  ASSERT_EQ(DriveCount, 2);
  EXPECT_STREQ(DriveTable[0].text, "0.0");
  EXPECT_STREQ(DriveTable[1].text, "0.0");
  EXPECT_EQ(DriveTable[1].usedAngle, 360);
  EXPECT_STREQ(Ass().text, "0.0");
  EXPECT_EQ(DriveTable[0].usedAngle, 360);
}

TEST_F(DriveTableTest, OnlyChangedDrivesAreFormattedAgain) {
  StartWithSwapDriveCAndDriveD();

  UpdateDriveSpace();
  EXPECT_EQ(RedrawMask.load(), 0u) << "a quiet machine raises nothing";

  // D: shrinks: only its bit; C:, the swap drive, then changes with its ASS figure.
  machine_.Use({{.letter = 'c', .totalBytes = 100000000, .freeBytes = 25000000},
                {.letter = 'd', .totalBytes = 100000000, .freeBytes = 40000000}});
  UpdateDriveSpace();
  // exchange reads the bits and clears them, so the next check sees only what the next update
  // raises.
  EXPECT_EQ(RedrawMask.exchange(0), 1u << 4);
  EXPECT_STREQ(DriveTable[1].text, "39.1");
  // 60 of 100 million bytes are used, which is 216 degrees.
  EXPECT_EQ(DriveTable[1].usedAngle, 216);

  machine_.Use({{.letter = 'c', .totalBytes = 100000000, .freeBytes = 20000000},
                {.letter = 'd', .totalBytes = 100000000, .freeBytes = 40000000}});
  UpdateDriveSpace();
  EXPECT_EQ(RedrawMask.exchange(0), (1u << 3) | REDRAW_ASS);
  EXPECT_STREQ(Ass().text, "19.5");
  EXPECT_EQ(SwapAvailAngle, 72);
}

TEST_F(DriveTableTest, ADriveThatChangesSizeIsMeasuredAgainstItsRealTotal) {
  StartWithSwapDriveCAndDriveD();

  // Both drives grow to four times their size with the same free space: D:'s free figure is
  // the same, yet its pie and the swap drive's are measured anew and drawn again.
  machine_.Use({{.letter = 'c', .totalBytes = 400000000, .freeBytes = 25000000},
                {.letter = 'd', .totalBytes = 400000000, .freeBytes = 50000000}});
  UpdateDriveSpace();
  // No REDRAW_ASS here: ASS depends on free space and reserve, and neither has changed.
  EXPECT_EQ(RedrawMask.exchange(0), (1u << 3) | (1u << 4));
  EXPECT_EQ(DriveTable[0].totalBytes, 400000000u);
  // d: uses 350 of 400 million bytes, 315 degrees. For c: 375 of 400 gives 337.5, cut to 337, and
  // its 25 free give 22.5, cut to 22.
  EXPECT_EQ(DriveTable[1].usedAngle, 315);
  EXPECT_EQ(DriveTable[0].usedAngle, 337);
  EXPECT_EQ(SwapAvailAngle, 22);

  // A smaller disk now: more free than the old total would allow, yet no angle passes 360.
  machine_.Use({{.letter = 'c', .totalBytes = 20000000, .freeBytes = 15000000},
                {.letter = 'd', .totalBytes = 60000000, .freeBytes = 60000000}});
  UpdateDriveSpace();
  EXPECT_EQ(DriveTable[1].usedAngle, 0);
  EXPECT_EQ(DriveTable[0].usedAngle, 90);
  EXPECT_EQ(SwapAvailAngle, 270);
}

// c: is exactly 2^32 bytes, a size that 32 bits would turn into 0. For e: 17592186044416 / 1024000
// is about 17179869, eight digits and too long for the field, so it is shown in thousands as
// 17180k.
TEST_F(DriveTableTest, DrivesOfManyGibibytesKeepTheirSize) {
  const ULLONG eightTiB = 8796093022208;
  const ULLONG fiveTiB = 5497558138880;
  const ULLONG sixteenTiB = 17592186044416;
  machine_.Use({{.letter = 'c', .totalBytes = 4294967296, .freeBytes = 4294967296 - 409600},
                {.letter = 'd', .totalBytes = eightTiB, .freeBytes = fiveTiB},
                {.letter = 'e', .totalBytes = sixteenTiB * 2, .freeBytes = sixteenTiB}});
  BuildDriveTable();
  ASSERT_EQ(DriveCount, 3);
  EXPECT_EQ(DriveTable[0].totalBytes, 4294967296u);
  EXPECT_STREQ(DriveTable[0].text, "4193.9");
  EXPECT_EQ(DriveTable[0].usedAngle, 0);
  EXPECT_EQ(DriveTable[1].totalBytes, eightTiB);
  EXPECT_EQ(DriveTable[1].freeBytes, fiveTiB);
  EXPECT_STREQ(DriveTable[1].text, "5368709");
  EXPECT_EQ(DriveTable[1].usedAngle, 135);
  EXPECT_STREQ(DriveTable[2].text, "17180k");
  EXPECT_EQ(DriveTable[2].usedAngle, 180);
}

}  // namespace
