// What ./run prints without a display: pmshell --summary, headless with the real class library
// on a simulated machine, ends with a table of the figures that the panel drew, each with its
// unit, and they are the machine's.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/wait_until.h"

namespace {

namespace fs = std::filesystem;
using testing_scratch::ReadText;
using testing_scratch::WriteText;

struct Machine {
  const char* name;
  std::string machine;    // the [machine] and [drive] sections; @ stands for the scratch folder
  std::string configSys;  // on C:, for the swap file
  std::string swapFile;   // relative to the scratch folder
  std::uintmax_t swapFileSize;
  // The CPU figure, drawn a cycle after the first. A fully busy machine, whose figure is cut
  // at 100.0: a measuring window that a loaded machine stretches may round a lower load by a
  // tenth either way.
  std::string cpu;
  std::string table;  // what pmshell prints; @ stands for the scratch folder
};

std::string Filled(std::string text, const std::string& folder) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder);
  return text;
}

TEST(PmshellSummary, PrintsTheFiguresThePanelDrewWithTheirUnits) {
  const Machine machines[] = {
      {"one disk",
       "[machine]\nboot-drive = c\nmem-avail = 536870912\nclock = frozen\n"
       "date-time = 2026-12-16 12:07:34\nprocessors = 1\ncpu-load = 100\n"
       "[drive c]\ndir = @\ndevice = fixed\nfs = HPFS\ntotal = 100000000\nfree = 25000000\n",
       "SWAPPATH=C:\\SWAP 2048 4096\n", "swap/swapper.dat", 20480000, "100.0",
       "Panel     Figure     What it is\n"
       "c:          24.4 MB  free on c: (@)\n"
       "MEM        524.3 MB  free memory\n"
       "SFS         20.0 MB  swap file\n"
       "ASS         22.4 MB  room left for the swap file to grow\n"
       "CPU        100.0 %   processor load\n"
       "Clock      12:07     date 16-12-26 (day-month-year)\n"
       "MB: 1,024,000 bytes, as the panel counts them.\n"},
      {"a huge second disk with the swap file",
       "[machine]\nboot-drive = c\nmem-avail = 8589934592\nclock = frozen\n"
       "date-time = 2027-01-05 09:03:00\nprocessors = 4\ncpu-load = 100\n"
       "[drive c]\ndir = @\ndevice = fixed\nfs = EXT4\ntotal = 100000000\nfree = 0\n"
       "[drive d]\ndir = @/d\ndevice = fixed\nfs = EXT4\ntotal = 40000000000000\n"
       "free = 20000000000000\n",
       "SWAPPATH=D:\\PAGING 1024\n", "d/paging/swapper.dat", 1024000000, "100.0",
       "Panel     Figure     What it is\n"
       "c:           0.0 MB  free on c: (@)\n"
       "d:        19531k MB  free on d: (@/d)\n"
       "MEM       8388.6 MB  free memory\n"
       "SFS       1000.0 MB  swap file\n"
       "ASS       19531k MB  room left for the swap file to grow\n"
       "CPU        100.0 %   processor load\n"
       "Clock      09:03     date 05-01-27 (day-month-year)\n"
       "MB: 1,024,000 bytes, as the panel counts them.\n"},
  };
  const std::string bin = std::getenv("LUMARIS_BIN_DIR");
  for (const Machine& m : machines) {
    testing_scratch::ScratchDir root;
    fs::create_directories(root / "home");
    fs::create_directories(root / "d");
    fs::copy_file(bin + "/wplumars.dll", root / "wplumars.dll");
    WriteText(root / "machine", Filled(m.machine, root.path()));
    WriteText(root / "CONFIG.SYS", m.configSys);
    WriteText(root / m.swapFile, "");
    fs::resize_file(root / m.swapFile, m.swapFileSize);
    const std::map<std::string, std::string> env = {{"PMSHELL_HOME", root / "home"},
                                                    {"PMSHELL_MACHINE", root / "machine"},
                                                    {"PMSHELL_JOURNAL", root / "journal"},
                                                    {"ASAN_OPTIONS", "detect_leaks=0"}};
    auto registered = testing_process::Run({bin + "/setclass", "-r"}, root.path(), env);
    ASSERT_NE(registered.out.find("replaced LaunchPad with Lumaris !"), std::string::npos);

    testing_process::Process shell({bin + "/pmshell", "--headless", "--summary"}, root.path(), env);
    // The CPU figure is drawn last: a cycle after the first, which drew the clock.
    EXPECT_TRUE(testing_wait::WaitUntil([&] {
      return ReadText(root / "journal").find('"' + m.cpu + '"') != std::string::npos;
    })) << m.name;
    shell.Signal(SIGTERM);
    auto result = shell.Finish();
    EXPECT_EQ(result.exitStatus, 0) << m.name << ": " << result.err;
    EXPECT_EQ(result.out, Filled(m.table, root.path())) << m.name;
  }
}

}  // namespace
