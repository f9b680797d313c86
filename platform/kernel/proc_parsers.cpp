#include "kernel/proc_parsers.h"

#include "kernel/text_scan.h"

namespace pmhost::kernel {

namespace {

bool FindKilobytes(std::string_view meminfo, std::string_view key, ULLONG* bytes) {
  while (!meminfo.empty()) {
    std::string_view line = TakeLine(&meminfo);
    if (line.starts_with(key)) {
      line.remove_prefix(key.size());
      std::uint64_t kilobytes = 0;
      if (!ScanUnsigned(&line, &kilobytes)) return false;
      *bytes = kilobytes * 1024;
      return true;
    }
  }
  return false;
}

// Calls `each(index, rest)` for every "cpuN" line, with its place among them and the rest of the
// line after N; returns how many there are.
template <class Each>
ULONG ForEachProcessorLine(std::string_view stat, Each each) {
  ULONG lines = 0;
  while (!stat.empty()) {
    std::string_view line = TakeLine(&stat);
    if (!line.starts_with("cpu")) {
      // The processor lines come first; what follows (interrupt counts) is long and unneeded.
      if (lines > 0) break;
      continue;
    }
    line.remove_prefix(3);
    std::uint64_t number = 0;
    if (line.empty() || line.front() == ' ' || !ScanUnsigned(&line, &number)) continue;
    each(lines, line);
    ++lines;
  }
  return lines;
}

}  // namespace

bool ParseMemAvailable(std::string_view meminfo, ULLONG* bytes) {
  return FindKilobytes(meminfo, "MemAvailable:", bytes) ||
         FindKilobytes(meminfo, "MemFree:", bytes);
}

ULONG CountProcessorLines(std::string_view stat) {
  return ForEachProcessorLine(stat, [](ULONG, std::string_view) {});
}

bool ParseProcessorTimes(std::string_view stat, ULLONG timerTicksPerClockTick,
                         ProcessorTimes* times, ULONG count) {
  const ULONG lines = ForEachProcessorLine(stat, [&](ULONG index, std::string_view line) {
    if (index >= count) return;
    // user nice system idle iowait irq softirq steal; guest time is already in user time.
    std::uint64_t field[8] = {};
    for (auto& f : field) {
      if (!ScanUnsigned(&line, &f)) break;
    }
    ProcessorTimes& t = times[index];
    t.idle = (field[3] + field[4]) * timerTicksPerClockTick;
    t.interrupt = (field[5] + field[6]) * timerTicksPerClockTick;
    t.busy = (field[0] + field[1] + field[2] + field[7]) * timerTicksPerClockTick;
    t.total = t.idle + t.interrupt + t.busy;
  });
  return lines > 0;
}

bool ParseFirstSwapFile(std::string_view swaps, std::string* path) {
  TakeLine(&swaps);  // the column headings
  while (!swaps.empty()) {
    std::string_view line = TakeLine(&swaps);
    // The name is the first field; blanks inside it are written as \040.
    const std::size_t nameEnd = line.find_first_of(" \t");
    if (nameEnd == std::string_view::npos || nameEnd == 0) continue;
    std::string_view rest = Trim(line.substr(nameEnd));
    if (rest.starts_with("file") && (rest.size() == 4 || rest[4] == ' ' || rest[4] == '\t')) {
      *path = UnescapeOctal(line.substr(0, nameEnd));
      return true;
    }
  }
  return false;
}

}  // namespace pmhost::kernel
