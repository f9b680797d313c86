/*
 * Compares the DOS system calls on the Linux machine with readings taken straight from the kernel
 * through /proc, statvfs and sysinfo, and checks the drive map and the choice of the home
 * directory. The fixture points PMSHELL_HOME at an empty temporary folder, settles the home and
 * then starts the Linux machine, in that order. A test that puts a file into the home calls
 * UseLinuxMachine again for it to take effect. The environment, the settled home and the chosen
 * machine belong to the whole process, so they are put back afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <vector>

#include "kernel/doscalls.h"
#include "kernel/home_directory.h"
#include "kernel/proc_parsers.h"
#include "temp_dir.h"
#include "testclass/odd_files.h"

namespace {

using pmhost::kernel::ProcessorTimes;

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined. Low
// 5 and high 1 give 4294967301.
ULLONG Whole(ULONG low, ULONG high) {
  return low | ULLONG{high} << 32;
}

class LinuxMachineTest : public ::testing::Test {
 protected:
  LinuxMachineTest() {
    const char* home = getenv("PMSHELL_HOME");
    // Copied into a string at once, because the setenv below may invalidate the pointer that
    // getenv returned.
    if (home != nullptr) savedHome_ = home;
    setenv("PMSHELL_HOME", home_.path().c_str(), 1);
    pmhost::SettleHomeDirectory(nullptr);
    pmhost::UseLinuxMachine();
  }
  ~LinuxMachineTest() override {
    // Empty stands for both unset and set to nothing, which the choice of the home treats alike.
    if (savedHome_.empty()) {
      unsetenv("PMSHELL_HOME");
    } else {
      setenv("PMSHELL_HOME", savedHome_.c_str(), 1);
    }
    // The settled home does not follow the environment by itself, so it is worked out again after
    // the variable is back, and the machine is started again on top of it.
    pmhost::SettleHomeDirectory(nullptr);
    pmhost::UseLinuxMachine();
  }

  TempDir home_;
  std::string savedHome_;
};

// The drive map and the remembered letters in the home: a FIFO or a sparse file of terabytes
// there is refused with a message naming it and counts as no file, so the start neither hangs
// nor runs out of memory, and the drives are given as without one.
TEST_F(LinuxMachineTest, HomeFilesThatAreNotRegularOrAreHugeCountAsNone) {
  for (const char* name : {"drives", "drive-letters"}) {
    for (const testing_files::OddFile& odd : testing_files::kOddFiles) {
      SCOPED_TRACE(std::string(name) + ", " + odd.name);
      const std::string path = home_ / name;
      // An odd file that cannot be made here is passed over.
      if (!odd.make(path)) continue;
      // Capturing begins before the machine starts, because the start is what reads the files and
      // prints the message.
      testing::internal::CaptureStderr();
      pmhost::UseLinuxMachine();
      ULONG current = 0, logical = 0;
      EXPECT_EQ(DosQueryCurrentDisk(&current, &logical), NO_ERROR);
      const std::string said = testing::internal::GetCapturedStderr();
      // Bit 0 is drive A, so bit 2 is C.
      EXPECT_NE(logical & (1u << 2), 0u) << "C: holds the root file system";
      EXPECT_NE(said.find(path + ": "), std::string::npos) << said;
      // Frees the path for the next kind of odd file, and keeps this name out of the way when the
      // other one is tried.
      unlink(path.c_str());
    }
  }
}

// The call is made between two readings of /proc/stat. The counters are expected only to grow, so
// each value from the call must lie between the two readings, without any tolerance in time.
TEST_F(LinuxMachineTest, ProcessorTimesMatchTheKernelReadAtTheSameMoment) {
  ULONG processors = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_NUMPROCESSORS, QSV_NUMPROCESSORS, &processors, 4), NO_ERROR);
  // The processors whose time the kernel accounts, as /proc/stat lists them.
  EXPECT_EQ(processors, pmhost::kernel::CountProcessorLines(ReadWhole("/proc/stat")));
  EXPECT_EQ(processors, static_cast<ULONG>(get_nprocs()));
  ULONG frequency = 0;
  ASSERT_EQ(DosTmrQueryFreq(&frequency), NO_ERROR);
  // /proc/stat counts in clock ticks, the call in units of the timer frequency. At 1000000 units
  // and 100 ticks a second, one tick would be 10000 units.
  const ULLONG perClockTick = frequency / sysconf(_SC_CLK_TCK);

  std::vector<ProcessorTimes> before(processors), after(processors);
  ASSERT_TRUE(pmhost::kernel::ParseProcessorTimes(ReadWhole("/proc/stat"), perClockTick,
                                                  before.data(), processors));
  std::vector<CPUUTIL> util(processors);
  // The call takes its buffer as an integer address and a size in bytes, one CPUUTIL for each
  // processor.
  ASSERT_EQ(DosPerfSysCall(CMD_KI_RDCNT, reinterpret_cast<std::uintptr_t>(util.data()),
                           processors * sizeof(CPUUTIL), 0),
            NO_ERROR);
  ASSERT_TRUE(pmhost::kernel::ParseProcessorTimes(ReadWhole("/proc/stat"), perClockTick,
                                                  after.data(), processors));
  for (ULONG i = 0; i < processors; ++i) {
    const ULLONG idle = Whole(util[i].ulIdleLow, util[i].ulIdleHigh);
    const ULLONG busy = Whole(util[i].ulBusyLow, util[i].ulBusyHigh);
    const ULLONG time = Whole(util[i].ulTimeLow, util[i].ulTimeHigh);
    EXPECT_GE(idle, before[i].idle) << i;
    EXPECT_LE(idle, after[i].idle) << i;
    EXPECT_GE(busy, before[i].busy) << i;
    EXPECT_LE(busy, after[i].busy) << i;
    EXPECT_GE(time, before[i].total) << i;
    EXPECT_LE(time, after[i].total) << i;
  }
}

TEST_F(LinuxMachineTest, DriveSpaceMatchesStatvfsOfTheSameDirectory) {
  ULONG current = 0, logical = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&current, &logical), NO_ERROR);
  ASSERT_NE(logical & (1u << 2), 0u) << "C: is the root file system";
  struct statvfs fs;
  ASSERT_EQ(statvfs("/", &fs), 0);
  FSALLOCATE info;
  // Drives are numbered from 1 here, so C is 3, although it is bit 2 in the map above.
  ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &info, sizeof info), NO_ERROR);
  // Bytes in one allocation unit. Unit counts may differ from those of statvfs, so the comparisons
  // are made in bytes.
  const ULLONG unit = ULLONG{info.cSectorUnit} * info.cbSector;
  EXPECT_EQ(info.cUnit * unit, ULLONG{fs.f_blocks} * fs.f_frsize);
  // Other programs write meanwhile; a few megabytes either way is the same reading.
  const double freeBytes = static_cast<double>(ULLONG{fs.f_bavail} * fs.f_frsize);
  EXPECT_NEAR(static_cast<double>(info.cUnitAvail * unit), freeBytes, 64.0 * 1024 * 1024);
}

TEST_F(LinuxMachineTest, MemoryAndMillisecondsSinceBoot) {
  ULLONG memory = 0;
  ASSERT_EQ(DosMemAvail(&memory), NO_ERROR);
  ULLONG kernel = 0;
  ASSERT_TRUE(pmhost::kernel::ParseMemAvailable(ReadWhole("/proc/meminfo"), &kernel));
  // The two readings are taken at different moments, hence the wide margin of 256 MB.
  EXPECT_NEAR(static_cast<double>(memory), static_cast<double>(kernel), 256.0 * 1024 * 1024);

  struct sysinfo info;
  ASSERT_EQ(sysinfo(&info), 0);
  ULONG ms = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, 4), NO_ERROR);
  // The millisecond count has 32 bits and wraps after about 49.7 days: an uptime of 5000000
  // seconds gives 5000000000 ms, which reads as 705032704. The uptime comes in whole seconds, so
  // the margin is 2 seconds.
  EXPECT_NEAR(static_cast<double>(ms),
              static_cast<double>(ULLONG(info.uptime) * 1000 % (1ull << 32)), 2000.0);
}

TEST_F(LinuxMachineTest, TheDrivesFileMapsTheDrives) {
  TempDir data;
  data.Write("Notes/a.txt", "x");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // machine is started again to read it.
  std::ofstream(home_ / "drives") << "c = /\n"
                                  << "d = " << data.path().string() << "/\n";
  pmhost::UseLinuxMachine();

  ULONG current = 0, logical = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&current, &logical), NO_ERROR);
  // The file sets the whole map: bits 2 and 3, and no drive beyond the two it names.
  EXPECT_EQ(logical, (1u << 2) | (1u << 3));
  std::string os2, linuxPath;
  // The path lies under both drives, as C is the root; the deeper folder, D, must win. The slash
  // that ends its line in the file must not double the backslash.
  ASSERT_TRUE(pmhost::LinuxToOs2Path((data / "Notes/a.txt").c_str(), &os2));
  EXPECT_EQ(os2, "D:\\Notes\\a.txt");
  // Going back, the names are matched without regard to case and come out as spelled on disk.
  ASSERT_TRUE(pmhost::Os2ToLinuxPath("d:\\NOTES\\A.TXT", &linuxPath));
  EXPECT_EQ(linuxPath, data / "Notes/a.txt");
  EXPECT_FALSE(pmhost::Os2ToLinuxPath("e:\\x", &linuxPath));
  ULONG boot = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, 4), NO_ERROR);
  EXPECT_EQ(boot, 3u);
}

TEST(SystemValues, BufferAndIndexAreChecked) {
  ULONG values[3] = {};
  EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, values, 3), ERROR_BUFFER_OVERFLOW);
  // The buffer has room for three values, so the range that runs from a higher index to a lower
  // one is what is refused.
  EXPECT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_BOOT_DRIVE, values, 12), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysInfo(7, 7, values, 4), ERROR_INVALID_PARAMETER);
  QWORD first, second;
  ASSERT_EQ(DosTmrQueryTime(&first), NO_ERROR);
  ASSERT_EQ(DosTmrQueryTime(&second), NO_ERROR);
  // The timer may stand still between two calls but not go back.
  EXPECT_GE(Whole(second.ulLo, second.ulHi), Whole(first.ulLo, first.ulHi));
}

}  // namespace

namespace {

TEST(HomeDirectory, FollowsTheEnvironment) {
  const char* names[] = {"PMSHELL_HOME", "XDG_CONFIG_HOME", "HOME"};
  std::string saved[3];
  // Kept apart from the text so that a variable set to nothing is restored as such and not
  // removed.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = getenv(names[i]);
    had[i] = value != nullptr;
    if (had[i]) saved[i] = value;
  }
  // A null means that the variable is unset. PMSHELL_HOME is taken as it is, while the other two
  // get a pmshell folder below them; an empty PMSHELL_HOME falls through to the next.
  struct Case {
    const char* home;
    const char* xdg;
    const char* pmshell;
    std::string expected;
  } cases[] = {
      {"/home/u", "/cfg", "/ph", "/ph"},
      {"/home/u", "/cfg", "", "/cfg/pmshell"},
      {"/home/u", nullptr, nullptr, "/home/u/.config/pmshell"},
  };
  for (const Case& c : cases) {
    // Same order as names, since one index serves both arrays.
    const char* values[] = {c.pmshell, c.xdg, c.home};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    EXPECT_TRUE(pmhost::SettleHomeDirectory(nullptr));
    EXPECT_EQ(pmhost::HomeDirectory(), c.expected);
    // Worked out once: a later change of the environment does not move it.
    setenv("PMSHELL_HOME", "/elsewhere", 1);
    EXPECT_EQ(pmhost::HomeDirectory(), c.expected);
    EXPECT_EQ(pmhost::HomeFilePath("classes"), c.expected + "/classes");
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
  // Settled once more so that later tests do not inherit the home of the last case.
  pmhost::SettleHomeDirectory(nullptr);
}

// Without HOME the password entry's folder serves; without either there is no home, rather than
// a folder under the root that every user of the machine would share.
TEST(HomeDirectory, ComesFromThePasswordEntryOrIsNone) {
  // PlatformHomeOf gets its inputs as arguments, so a missing password entry can be tried without
  // touching the process. The entry counts just when HOME is null or empty, and neither is needed
  // once one of the first two variables is set.
  const struct {
    const char* pmshell;
    const char* xdg;
    const char* home;
    const char* password;
    std::string expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, "/home/p", "/home/p/.config/pmshell"},
      {nullptr, nullptr, "", "/home/p", "/home/p/.config/pmshell"},
      {nullptr, nullptr, "/home/u", "/home/p", "/home/u/.config/pmshell"},
      {nullptr, nullptr, nullptr, nullptr, ""},
      {"", "", "", "", ""},
      {nullptr, "/cfg", nullptr, nullptr, "/cfg/pmshell"},
      {"/ph", nullptr, nullptr, nullptr, "/ph"},
  };
  for (const auto& c : cases) {
    // Null is replaced by a text here because streaming a null char pointer is undefined.
    EXPECT_EQ(pmhost::kernel::PlatformHomeOf(c.pmshell, c.xdg, c.home, c.password), c.expected)
        << (c.home ? c.home : "(no HOME)") << " " << (c.password ? c.password : "(no entry)");
  }
}

}  // namespace
