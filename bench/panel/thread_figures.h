// CPU time and context switches of every thread of this process, from /proc/self/task, so that
// a benchmark can report what the whole process spent and which thread spent it.
#pragma once

#include <time.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace panelbench {

struct ThreadFigures {
  std::string name;
  std::uint64_t cpuNs = 0;  // run time as the scheduler accounts it
  std::uint64_t switches = 0;
};

// Keyed by the Linux thread id.
using ProcessFigures = std::map<long, ThreadFigures>;

inline ProcessFigures ReadProcessFigures() {
  ProcessFigures figures;
  std::error_code ignored;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
    ThreadFigures t;
    std::getline(std::ifstream(task.path() / "comm"), t.name);
    std::ifstream(task.path() / "schedstat") >> t.cpuNs;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        t.switches += std::stoull(line.substr(line.find(':') + 1));
      }
    }
    figures[std::stol(task.path().filename().string())] = t;
  }
  return figures;
}

inline double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace panelbench
