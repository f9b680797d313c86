// The SWAPPATH line of CONFIG.SYS on the boot drive: any text leaves a zero-ended swap file path
// that fits its buffer and ends in the swap file's name, and a reserve of whole kilobytes.
#include <cstring>

#include "fuzz_machine.h"
#include "metrics/metrics.h"
#include "metrics/swap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzMachine machine;
  machine.Write("config.sys", AsText(data, size));
  ResetMetricsForTest();
  ReadSwapPath();
  FUZZ_CHECK(std::memchr(SwapFilePath, '\0', sizeof SwapFilePath) != nullptr,
             "the swap file path has no zero");
  if (SwapFilePath[0] != '\0') {
    FUZZ_CHECK(std::strstr(SwapFilePath, "swapper.dat") != nullptr,
               "a swap file path without the swap file's name");
    FUZZ_CHECK(SwapDriveNumber == SwapFilePath[0] - 'a' + 1, "the swap drive is not the path's");
  }
  // The reserve is a whole number of kilobytes from a 32-bit count.
  FUZZ_CHECK(SwapMinFree % 1024 == 0, "a reserve of part of a kilobyte");
  FUZZ_CHECK(SwapMinFree >= -2147483648LL * 1024 && SwapMinFree <= 2147483647LL * 1024,
             "a reserve beyond a 32-bit count");
  return 0;
}
