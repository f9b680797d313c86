/*
 * Drives the system calls from an ini file that describes a machine, and checks that memory,
 * clock, drives and processor counters follow it. A test builds the text, puts the file in place,
 * selects it with UseSimulatedMachine and reads through the Dos calls; the machine is shared by
 * the whole process, so the fixture returns to the Linux one afterwards. Later edits of the file
 * are seen by readings without selecting it again. The last tests feed it files that must be
 * refused.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "kernel/doscalls.h"
#include "temp_dir.h"
#include "testclass/odd_files.h"

namespace {

class SimulatedMachineTest : public ::testing::Test {
 protected:
  ~SimulatedMachineTest() override { pmhost::UseLinuxMachine(); }

  // The caller's keys go straight under [machine] and must end with a newline, or the [drive c]
  // heading would join the last of them. C: is a local HPFS drive with stated sizes; D: is a
  // network drive.
  std::string MachineText(const std::string& machine, ULLONG freeC = 25000000) const {
    return "[machine]\n" + machine + "[drive c]\ndir = " + dir_.MakeDir("c") +
           "\nfs = HPFS\ntotal = 100000000\nfree = " + std::to_string(freeC) +
           "\n[drive d]\ndir = " + dir_.MakeDir("d") + "\ndevice = network\nfs = NFS\n";
  }
  // A failed assertion here leaves this helper alone; the test that called it goes on.
  void Use(const std::string& text) {
    ReplaceFile(path_, text);
    std::string error;
    ASSERT_TRUE(pmhost::UseSimulatedMachine(path_.c_str(), &error)) << error;
  }
  // The same index as first and last asks for a single value.
  static ULONG SysInfo(ULONG index) {
    ULONG value = 0;
    EXPECT_EQ(DosQuerySysInfo(index, index, &value, sizeof value), NO_ERROR);
    return value;
  }
  // The call takes the array as an integer address and its length in bytes, so the size of the
  // vector decides how many processors can be written.
  static APIRET ReadCounters(std::vector<CPUUTIL>* perProcessor) {
    return DosPerfSysCall(CMD_KI_RDCNT, reinterpret_cast<std::uintptr_t>(perProcessor->data()),
                          static_cast<ULONG>(perProcessor->size() * sizeof(CPUUTIL)), 0);
  }
  static ULLONG FreeBytes(ULONG drive) {
    FSALLOCATE info;
    EXPECT_EQ(DosQueryFSInfo(drive, FSIL_ALLOC, &info, sizeof info), NO_ERROR);
    return info.cUnitAvail * info.cSectorUnit * info.cbSector;
  }

  TempDir dir_;
  // Built from dir_, which must therefore stay declared before it.
  std::string path_ = dir_ / "machine.ini";
};

TEST_F(SimulatedMachineTest, EveryReadingComesFromTheFile) {
  Use(
      MachineText("boot-drive = c\nmem-avail = 6442450944\nms-since-boot = 60000\n"
                  "date-time = 2026-12-16 12:07:34\nclock = frozen\nprocessors = 2\n"));
  ULLONG memory = 0;
  ASSERT_EQ(DosMemAvail(&memory), NO_ERROR);
  // 6442450944 is 6 GiB, more than 32 bits can hold.
  EXPECT_EQ(memory, 6442450944ull);
  EXPECT_EQ(SysInfo(QSV_BOOT_DRIVE), 3u);
  // Exact because the clock is frozen; a running one could have moved on.
  EXPECT_EQ(SysInfo(QSV_MS_COUNT), 60000u);
  EXPECT_EQ(SysInfo(QSV_NUMPROCESSORS), 2u);

  DATETIME dt;
  ASSERT_EQ(DosGetDateTime(&dt), NO_ERROR);
  EXPECT_EQ(dt.year, 2026);
  EXPECT_EQ(dt.month, 12);
  EXPECT_EQ(dt.day, 16);
  EXPECT_EQ(dt.hours, 12);
  EXPECT_EQ(dt.minutes, 7);
  EXPECT_EQ(dt.seconds, 34);
  // The file gives no weekday; it is worked out from the date, with Sunday as 0.
  EXPECT_EQ(dt.weekday, 3);  // a Wednesday

  ULONG current = 0, logical = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&current, &logical), NO_ERROR);
  // Bit 0 stands for A:, so C: and D: are bits 2 and 3, together 12.
  EXPECT_EQ(logical, (1u << 2) | (1u << 3));

  FSALLOCATE info;
  ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &info, sizeof info), NO_ERROR);
  // The three factors must multiply back to the exact byte count. 100000000 is not a multiple of
  // 512, so sectors of that size could not give it.
  EXPECT_EQ(info.cUnit * info.cSectorUnit * info.cbSector, 100000000u);
  EXPECT_EQ(FreeBytes(3), 25000000u);
  EXPECT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &info, sizeof info), ERROR_INVALID_DRIVE);

  BYTE buffer[2048] = {};
  ULONG length = sizeof buffer;
  ASSERT_EQ(DosQueryFSAttach("c:", 0, FSAIL_QUERYNAME, buffer, &length), NO_ERROR);
  // Bytes 2 and 3 hold the length of the name without its terminator, low byte first. The name
  // starts at byte 8, so for "C:" the file system name follows at 8 + 2 + 1 = 11.
  const USHORT nameLength = static_cast<USHORT>(buffer[2] | buffer[3] << 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer + 8), "C:");
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer + 8 + nameLength + 1), "HPFS");
  // length is the capacity on the way in; ten bytes leave two after the header, too few for the
  // names.
  length = 10;
  EXPECT_EQ(DosQueryFSAttach("c:", 0, FSAIL_QUERYNAME, buffer, &length), ERROR_BUFFER_OVERFLOW);
}

TEST_F(SimulatedMachineTest, DeviceParametersTellFixedDisksAndFailForNetworkDrives) {
  Use(MachineText(""));
  struct Case {
    BYTE unit;
    APIRET rc;
    BYTE type;
  } cases[] = {
      {2, NO_ERROR, DEVTYPE_FIXED}, {3, ERROR_NOT_SUPPORTED, 0}, {4, ERROR_INVALID_DRIVE, 0}};
  // Units count from 0 for A:, unlike the drive numbers of DosQueryFSInfo: 2 is C:, 3 the network
  // drive D:, and 4 a drive the file does not have. The data starts zeroed, so type 0 after a
  // failure shows that no type was written.
  for (const Case& c : cases) {
    BYTE params[2] = {0, c.unit};
    BYTE data[36] = {};
    ULONG paramLength = 2, dataLength = 36;
    EXPECT_EQ(DosDevIOCtl(HFILE{0xFFFFFFFFu}, IOCTL_DISK, DSK_GETDEVICEPARAMS, params, 2,
                          &paramLength, data, 36, &dataLength),
              c.rc)
        << int(c.unit);
    EXPECT_EQ(data[DEVICE_TYPE_OFFSET], c.type) << int(c.unit);
  }
}

TEST_F(SimulatedMachineTest, CpuLoadIsTheBusyShareOfEveryProcessor) {
  for (ULONG load : {0u, 25u, 100u}) {
    Use(MachineText("processors = 2\ncpu-load = " + std::to_string(load) + "\n"));
    std::vector<CPUUTIL> first(2), second(2);
    ASSERT_EQ(ReadCounters(&first), NO_ERROR);
    ASSERT_EQ(ReadCounters(&second), NO_ERROR);
    for (const CPUUTIL& u : second) {
      // The high half is widened before the shift, since shifting a 32-bit value by 32 is
      // undefined.
      const ULLONG total = u.ulTimeLow | ULLONG{u.ulTimeHigh} << 32;
      const ULLONG idle = u.ulIdleLow | ULLONG{u.ulIdleHigh} << 32;
      const ULLONG busy = u.ulBusyLow | ULLONG{u.ulBusyHigh} << 32;
      ASSERT_GT(total, 0u);
      // Idle and busy fill the whole total; a simulated processor reports no interrupt time.
      EXPECT_EQ(idle + busy, total);
      // Half a per mille above the stated share, so that a truncating meter reads it exactly.
      EXPECT_EQ(static_cast<ULLONG>(busy * 1000.0 / total * 2 + 0.5),
                load >= 100 ? 2000 : load * 20 + 1)
          << load;
    }
    // The counters may stand still between two readings but must not go back.
    EXPECT_GE(second[0].ulTimeLow | ULLONG{second[0].ulTimeHigh} << 32,
              first[0].ulTimeLow | ULLONG{first[0].ulTimeHigh} << 32);
  }
}

TEST_F(SimulatedMachineTest, ProcessorCountersNeverPassTheCallersArray) {
  Use(MachineText("processors = 2\ncpu-load = 50\n"));
  const ULONG processors = SysInfo(QSV_NUMPROCESSORS);
  ASSERT_EQ(processors, 2u);
  // More processors appear between the count and the reading: only the two elements given are
  // written, and the marked ones behind them stay as they were.
  ReplaceFile(path_, MachineText("processors = 64\ncpu-load = 50\n"));
  CPUUTIL marked;
  marked.ulIdleLow = 0xA5A5A5A5;
  // Four marked elements, of which the call is told about two, so a write past the stated size
  // would show in the last two.
  std::vector<CPUUTIL> counters(4, marked);
  ASSERT_EQ(DosPerfSysCall(CMD_KI_RDCNT, reinterpret_cast<std::uintptr_t>(counters.data()),
                           processors * sizeof(CPUUTIL), 0),
            NO_ERROR);
  EXPECT_NE(counters[0].ulTimeLow, 0u);
  EXPECT_NE(counters[1].ulTimeLow, 0u);
  EXPECT_EQ(counters[2].ulIdleLow, 0xA5A5A5A5u);
  EXPECT_EQ(counters[3].ulIdleLow, 0xA5A5A5A5u);

  // Fewer processors than elements: the ones beyond are zeroed, not left as they were.
  ReplaceFile(path_, MachineText("processors = 1\ncpu-load = 50\n"));
  // This time all four elements are offered and one processor exists.
  ASSERT_EQ(ReadCounters(&counters), NO_ERROR);
  EXPECT_NE(counters[0].ulTimeLow, 0u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(counters[i].ulIdleLow, 0u) << i;

  // An array too small for one processor, or none at all, gets nothing written.
  EXPECT_EQ(DosPerfSysCall(CMD_KI_RDCNT, reinterpret_cast<std::uintptr_t>(counters.data()),
                           sizeof(CPUUTIL) - 1, 0),
            ERROR_BUFFER_OVERFLOW);
  // A null address is told apart from an array that is too small by its error code.
  EXPECT_EQ(DosPerfSysCall(CMD_KI_RDCNT, 0, sizeof(CPUUTIL), 0), ERROR_INVALID_PARAMETER);
}

TEST_F(SimulatedMachineTest, ChangesToTheFileAreSeen) {
  Use(MachineText("ms-since-boot = 60000\nclock = frozen\nmem-avail = 1000\n"));
  EXPECT_EQ(FreeBytes(3), 25000000u);

  // A new version put in place is noticed by the next reading.
  ReplaceFile(path_,
              MachineText("ms-since-boot = 60000\nclock = frozen\nmem-avail = 2000\n", 24000000));
  // No refresh is called here: the reading itself finds the replaced file.
  EXPECT_EQ(FreeBytes(3), 24000000u);
  ULLONG memory = 0;
  ASSERT_EQ(DosMemAvail(&memory), NO_ERROR);
  EXPECT_EQ(memory, 2000u);
  EXPECT_EQ(SysInfo(QSV_MS_COUNT), 60000u);  // a clock that the file restates stays

  // Rewritten in place at the same size: the refresh reads the text itself.
  std::ofstream(path_, std::ios::binary)
      << MachineText("ms-since-boot = 70000\nclock = frozen\nmem-avail = 3000\n", 24000000);
  // The numbers changed but not their lengths, so the size of the file cannot give the change
  // away.
  pmhost::RefreshSimulatedMachine();
  ASSERT_EQ(DosMemAvail(&memory), NO_ERROR);
  EXPECT_EQ(memory, 3000u);
  EXPECT_EQ(SysInfo(QSV_MS_COUNT), 70000u);

  // A faulty version keeps the last good readings until it is mended.
  ReplaceFile(path_, MachineText("mem-avail = lots\n"));
  pmhost::RefreshSimulatedMachine();
  ASSERT_EQ(DosMemAvail(&memory), NO_ERROR);
  EXPECT_EQ(memory, 3000u);
  ReplaceFile(path_, MachineText("mem-avail = 4000\n"));
  // After the mended file is renamed into place a plain reading is enough again.
  ASSERT_EQ(DosMemAvail(&memory), NO_ERROR);
  EXPECT_EQ(memory, 4000u);
}

TEST_F(SimulatedMachineTest, AFaultyFileIsRefusedWithItsLineAndTheMachineStays) {
  ReplaceFile(path_, "[machine]\nmem-avail = 12\n");
  std::string error;
  ASSERT_TRUE(pmhost::UseSimulatedMachine(path_.c_str(), &error)) << error;

  ReplaceFile(path_, "[machine]\n\nprocessors = many\n");
  EXPECT_FALSE(pmhost::UseSimulatedMachine(path_.c_str(), &error));
  EXPECT_EQ(error, path_ + ":3: processors must be a number from 1 to 1024");
  const std::string missing = dir_ / "missing.ini";
  EXPECT_FALSE(pmhost::UseSimulatedMachine(missing.c_str(), &error));
  EXPECT_TRUE(error.starts_with(missing + ": cannot be read")) << error;

  ULLONG memory = 0;
  ASSERT_EQ(DosMemAvail(&memory), NO_ERROR);
  // Neither refused file displaced the machine selected first, so its 12 bytes are still read.
  EXPECT_EQ(memory, 12u);
}

// A FIFO would hold the start for ever and a sparse file of terabytes would be asked for in
// memory whole: each is refused at once, with a message that names it.
TEST_F(SimulatedMachineTest, AFileThatIsNotRegularOrIsHugeIsRefused) {
  for (const testing_files::OddFile& odd : testing_files::kOddFiles) {
    SCOPED_TRACE(odd.name);
    const std::string path = dir_ / "odd.ini";
    // A kind of file that cannot be made here is skipped, not failed.
    if (!odd.make(path)) continue;
    std::string error;
    EXPECT_FALSE(pmhost::UseSimulatedMachine(path.c_str(), &error));
    EXPECT_TRUE(error.starts_with(path + ": ")) << error;
    EXPECT_TRUE(error.ends_with("; not read")) << error;
    // Removed so that the next kind can be made under the same name.
    unlink(path.c_str());
  }
}

TEST(SimulatedMachineFromEnvironment, AFaultyFileStopsTheProgram) {
  // In this style the child runs the test program anew, so it starts without a machine selected by
  // an earlier test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const std::string path = dir.Write("bad.ini", "[machine]\nclock = sometimes\n");
  // The variable is set in the child alone, and DosMemAvail is the call that leads to the exit.
  // The rerun makes its own temporary directory, so the expected message names the file without
  // its directory.
  EXPECT_EXIT(
      {
        setenv("PMSHELL_MACHINE", path.c_str(), 1);
        ULLONG memory = 0;
        DosMemAvail(&memory);
      },
      ::testing::ExitedWithCode(2), "bad.ini:2: clock must be running or frozen");
}

}  // namespace
