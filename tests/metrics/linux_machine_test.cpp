// On the Linux machine the figures agree with what df and /proc/meminfo say at the same moment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/doscalls.h"
#include "metrics/metrics.h"

namespace {

// Free and used space move while the test runs; this much movement is tolerated.
constexpr long double TOLERANCE_BYTES = 256.0L * 1024 * 1024;

// Compares the figures taken from the real Linux machine with second readings from outside the
// metrics code: ReadDf asks df about a drive's directory and MemAvailableBytes parses
// /proc/meminfo. The fixture selects the Linux machine before each test. Drive sizes must match
// exactly, while free amounts may differ by TOLERANCE_BYTES because the two readings are not taken
// at the same instant.
struct DfReading {
  ULLONG available = 0;
  ULLONG size = 0;
};

bool ReadDf(const std::string& directory, DfReading* reading) {
  // -B1 makes df print plain bytes, in the order the scan below expects. The quotes keep a
  // directory with blanks in one argument.
  const std::string command = "df -B1 --output=avail,size '" + directory + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char header[256];
  unsigned long long available = 0;
  unsigned long long size = 0;
  const bool ok = std::fgets(header, sizeof header, pipe) != nullptr &&
                  std::fscanf(pipe, "%llu %llu", &available, &size) == 2;
  reading->available = available;
  reading->size = size;
  // pclose stands first so that the pipe is closed even when parsing failed; a failing exit status
  // of df also makes the reading invalid.
  return pclose(pipe) == 0 && ok;
}

// The kernel gives the value in units of 1024 bytes. 0 means the line was not found, which the
// test rejects before comparing.
ULLONG MemAvailableBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    std::string key;
    ULLONG kilobytes = 0;
    if (fields >> key >> kilobytes && key == "MemAvailable:") return kilobytes * 1024;
  }
  return 0;
}

// The values are unsigned, so the smaller is taken from the larger; the other way round would
// wrap.
long double Difference(ULLONG a, ULLONG b) {
  return a > b ? static_cast<long double>(a - b) : static_cast<long double>(b - a);
}

class LinuxMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pmhost::UseLinuxMachine();
    ResetMetricsForTest();
  }
  void TearDown() override { ResetMetricsForTest(); }
};

TEST_F(LinuxMachineTest, FreeMemoryIsTheKernelsAvailableMemory) {
  UpdateFreeMemory();
  const ULLONG expected = MemAvailableBytes();
  ASSERT_GT(expected, 0u);
  const LLONG reading = MetricItems[METRIC_MEM - METRIC_MEM].lastValue;
  EXPECT_LE(Difference(static_cast<ULLONG>(reading), expected), TOLERANCE_BYTES)
      << reading << " against " << expected;
}

TEST_F(LinuxMachineTest, DrivesAgreeWithDf) {
  BuildDriveTable();
  if (DriveCount == 0) GTEST_SKIP() << "this machine has no local disk file system to list";
  for (LONG i = 0; i < DriveCount; ++i) {
    const DriveEntry& row = DriveTable[i];
    SCOPED_TRACE(row.name);
    std::string directory;
    // A row's name is like "c:", so the added backslash makes it the drive's root directory.
    ASSERT_TRUE(pmhost::Os2ToLinuxPath((std::string(row.name) + "\\").c_str(), &directory));
    DfReading df;
    ASSERT_TRUE(ReadDf(directory, &df)) << directory;
    EXPECT_EQ(row.totalBytes, df.size);
    EXPECT_LE(Difference(row.freeBytes, df.available), TOLERANCE_BYTES);
    EXPECT_GT(row.textLength, 0);
  }
}

}  // namespace
