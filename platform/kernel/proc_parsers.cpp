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

}  // namespace

bool ParseMemAvailable(std::string_view meminfo, ULLONG* bytes) {
  return FindKilobytes(meminfo, "MemAvailable:", bytes) ||
         FindKilobytes(meminfo, "MemFree:", bytes);
}

bool ParseProcessorTimes(std::string_view stat, ULLONG timerTicksPerClockTick,
                         ProcessorTimes* times, ULONG count) {
  bool any = false;
  while (!stat.empty()) {
    std::string_view line = TakeLine(&stat);
    if (!line.starts_with("cpu")) {
      // The processor lines come first; what follows (interrupt counts) is long and unneeded.
      if (any) break;
      continue;
    }
    line.remove_prefix(3);
    std::uint64_t index = 0;
    if (line.empty() || line.front() == ' ' || !ScanUnsigned(&line, &index)) continue;
    // user nice system idle iowait irq softirq steal; guest time is already in user time.
    std::uint64_t field[8] = {};
    for (auto& f : field) {
      if (!ScanUnsigned(&line, &f)) break;
    }
    any = true;
    if (index >= count) continue;
    ProcessorTimes& t = times[index];
    t.idle = (field[3] + field[4]) * timerTicksPerClockTick;
    t.interrupt = (field[5] + field[6]) * timerTicksPerClockTick;
    t.busy = (field[0] + field[1] + field[2] + field[7]) * timerTicksPerClockTick;
    t.total = t.idle + t.interrupt + t.busy;
  }
  return any;
}

bool ParseFirstSwapFile(std::string_view swaps, std::string* path) {
  TakeLine(&swaps);  // the column headings
  while (!swaps.empty()) {
    std::string_view line = TakeLine(&swaps);
    // The name is the first field; blanks inside it are written as \040.
    const std::size_t nameEnd = line.find_first_of(" \t");
    if (nameEnd == std::string_view::npos) continue;
    std::string_view rest = Trim(line.substr(nameEnd));
    if (rest.starts_with("file") && (rest.size() == 4 || rest[4] == ' ' || rest[4] == '\t')) {
      *path = UnescapeOctal(line.substr(0, nameEnd));
      return true;
    }
  }
  return false;
}

}  // namespace pmhost::kernel
