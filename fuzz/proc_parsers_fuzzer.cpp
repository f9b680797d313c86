// The readers of /proc/meminfo, /proc/stat and /proc/swaps, fed any text: processor times add
// up, are never written past the array given, and match the count of processor lines; a swap
// file has a name.
#include <vector>

#include "fuzz_check.h"
#include "kernel/proc_parsers.h"

using namespace pmhost::kernel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);

  ULLONG bytes = 0;
  if (ParseMemAvailable(text, &bytes)) FUZZ_CHECK(bytes % 1024 == 0, "memory of part of a KiB");

  const ULONG lines = CountProcessorLines(text);
  // Room for half of them, and marked elements behind.
  const ULONG room = lines / 2 + 1;
  ProcessorTimes marked;
  marked.total = 0xA5A5A5A5;
  std::vector<ProcessorTimes> times(room + 2, marked);
  for (ULONG i = 0; i < room; ++i) times[i] = {};
  const bool any = ParseProcessorTimes(text, 10000, times.data(), room);
  FUZZ_CHECK(any == (lines > 0), "processor lines found by one reader and not the other");
  FUZZ_CHECK(times[room].total == 0xA5A5A5A5 && times[room + 1].total == 0xA5A5A5A5,
             "processor times written past the array");
  for (ULONG i = 0; i < room; ++i) {
    const ProcessorTimes& t = times[i];
    FUZZ_CHECK(t.total == t.idle + t.busy + t.interrupt, "times that do not add up");
    if (i >= lines) FUZZ_CHECK(t.total == 0, "times for a processor that is not listed");
  }

  std::string path;
  if (ParseFirstSwapFile(text, &path)) FUZZ_CHECK(!path.empty(), "a swap file without a name");
  return 0;
}
