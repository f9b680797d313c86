// Runs a program as a child process with its own working directory and environment, and
// collects what it writes. Reads block until the child writes or ends: no test waits on a clock.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_process {

struct ProcessResult {
  int exitStatus = -1;  // -1 when it did not exit normally
  int signal = 0;       // the signal that ended it, if one did
  std::string out;
  std::string err;
};

class Process {
 public:
  // Environment entries are added to (or replace those of) the test's own environment; an
  // empty value removes the variable.
  Process(const std::vector<std::string>& argv, const std::string& workingDirectory,
          const std::map<std::string, std::string>& environment);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Reads standard output until it holds `text`; false when the output ended first.
  bool ReadOutputUntil(const std::string& text);
  void Signal(int signal);
  // Reads both streams to their ends and waits for the exit.
  ProcessResult Finish();
  // The same within `limit`; nothing when the child has not ended by then (the destructor then
  // kills it).
  std::optional<ProcessResult> FinishWithin(std::chrono::milliseconds limit);

 private:
  // Waits up to `timeoutMs` (-1: no limit) for output; false once both streams have ended.
  bool ReadSome(int timeoutMs = -1);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  ProcessResult result_;
};

inline ProcessResult Run(const std::vector<std::string>& argv, const std::string& workingDirectory,
                         const std::map<std::string, std::string>& environment) {
  return Process(argv, workingDirectory, environment).Finish();
}

}  // namespace testing_process
