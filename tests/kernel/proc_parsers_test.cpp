/*
 * Checks the parsers of kernel text, for memory, processor times and swap areas, and the parser of
 * the drives file, all on literal strings. The kernel parsers return false when the text lacks
 * what they look for and otherwise fill the caller's variable or array. The drives parser keeps
 * the good lines and collects a message for each bad one.
 */
#include "kernel/proc_parsers.h"

#include <gtest/gtest.h>

#include "kernel/drives_file.h"

using namespace pmhost::kernel;

namespace {

TEST(ProcParsers, MemAvailableInBytesWithFallbackToMemFree) {
  ULLONG bytes = 0;
  EXPECT_TRUE(ParseMemAvailable(
      "MemTotal:       24683500 kB\nMemFree:        24151688 kB\nMemAvailable:   24294668 kB\n",
      &bytes));
  // 24294668 * 1024 is 24877740032, which would not fit in 32 bits.
  EXPECT_EQ(bytes, 24294668ull * 1024);  // above 4 GiB: kept whole
  // Without a MemAvailable line MemFree is taken: 300 kB gives 307200 bytes.
  EXPECT_TRUE(ParseMemAvailable("MemTotal: 1000 kB\nMemFree: 300 kB\n", &bytes));
  EXPECT_EQ(bytes, 300u * 1024);
  EXPECT_FALSE(ParseMemAvailable("", &bytes));
}

TEST(ProcParsers, ProcessorTimesPerProcessorInTimerTicks) {
  const char* stat =
      "cpu  83071 0 27043 150886 385 0 184 0 0 0\n"
      "cpu0 40946 1 13227 76507 26 5 58 2 0 0\n"
      "cpu2 100 0 0 900 0 0 0 0 0 0\n"
      "intr 189067 0 0 0\n";
  ProcessorTimes times[3];
  ASSERT_TRUE(ParseProcessorTimes(stat, 10000, times, 3));
  // The columns are user, nice, system, idle, iowait, irq, softirq and steal. Waiting for I/O
  // counts as idle: 76507 + 26 = 76533, times the 10000 passed in. Steal counts as busy, and both
  // irq columns as interrupt.
  EXPECT_EQ(times[0].idle, (76507u + 26u) * 10000);
  EXPECT_EQ(times[0].interrupt, (5u + 58u) * 10000);
  EXPECT_EQ(times[0].busy, (40946u + 1u + 13227u + 2u) * 10000);
  EXPECT_EQ(times[0].total, times[0].idle + times[0].interrupt + times[0].busy);
  // cpu1 is offline and not in the text: the kernel accounts two processors, the second of
  // which is cpu2.
  EXPECT_EQ(times[1].idle, 900u * 10000);
  // Two processor lines fill two elements; the third has no processor and reads zero.
  EXPECT_EQ(times[2].total, 0u);
  // The line that starts with a bare cpu is the sum over the processors and is not counted.
  EXPECT_EQ(CountProcessorLines(stat), 2u);
  EXPECT_FALSE(ParseProcessorTimes("intr 1 2 3\n", 10000, times, 3));
  EXPECT_EQ(CountProcessorLines("cpu  1 2 3\nintr 1 2 3\n"), 0u);

  // A smaller array takes the first lines only.
  ProcessorTimes one[1];
  ASSERT_TRUE(ParseProcessorTimes(stat, 10000, one, 1));
  EXPECT_EQ(one[0].idle, times[0].idle);
}

TEST(ProcParsers, SwapFileIsTheFirstAreaOfTypeFile) {
  std::string path;
  // The partition comes first in the text but is passed over, and /swapfile2 loses to the earlier
  // file.
  EXPECT_TRUE(
      ParseFirstSwapFile("Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
                         "/dev/zram0                              partition\t4194300\t\t0\t\t100\n"
                         "/swap\\040dir/swapfile                   file\t\t2097148\t\t0\t\t-2\n"
                         "/swapfile2                              file\t\t2097148\t\t0\t\t-3\n",
                         &path));
  EXPECT_EQ(path, "/swap dir/swapfile");
  EXPECT_FALSE(ParseFirstSwapFile(
      "Filename Type Size Used Priority\n/dev/sda3 partition 100 0 -2\n", &path));
  // A line without a name names no file.
  EXPECT_FALSE(ParseFirstSwapFile("Filename Type Size Used Priority\n  file 100 0 -2\n", &path));
}

TEST(DrivesFile, GoodLinesCountAndBadOnesAreNamedWithTheirLine) {
  const DrivesFile file = ParseDrivesFile(
      "# my drives\n"
      "c = /\n"
      "D = /home/  # trailing slash\n"
      "e /mnt\n"
      "b = /floppy\n"
      "f = relative\n"
      "c = /again\n",
      "drives");
  // Index 2 is drive C, counted from A as 0. The second line for c is an error and does not
  // replace the first.
  EXPECT_EQ(file.dirs[2], "/");
  EXPECT_EQ(file.dirs[3], "/home");
  EXPECT_FALSE(file.dirs[4].has_value());
  ASSERT_EQ(file.errors.size(), 4u);
  EXPECT_TRUE(file.errors[0].starts_with("drives:4: ")) << file.errors[0];
  EXPECT_TRUE(file.errors[1].starts_with("drives:5: ")) << file.errors[1];
  EXPECT_TRUE(file.errors[2].starts_with("drives:6: ")) << file.errors[2];
  EXPECT_TRUE(file.errors[3].starts_with("drives:7: ")) << file.errors[3];
}

}  // namespace
