// Runs a program as a child process with its own working directory and environment, and
// collects what it writes. Reads wait until the child writes or ends, up to a deadline that only
// a hung child reaches: then the child is killed and the read fails, so that a test fails with
// what the child wrote instead of hanging.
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
  // empty value removes the variable. A child still running `lifetime` after its start is
  // killed; the default is far more than any test's program needs on a loaded machine.
  Process(const std::vector<std::string>& argv, const std::string& workingDirectory,
          const std::map<std::string, std::string>& environment,
          std::chrono::seconds lifetime = std::chrono::seconds(120));
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Reads standard output (or error) until it holds `text`; false when the stream ended first
  // or the deadline passed.
  bool ReadOutputUntil(const std::string& text);
  bool ReadErrorUntil(const std::string& text);
  void Signal(int signal);
  // Reads both streams to their ends and waits for the exit; a child still running at the
  // deadline is killed (signal SIGKILL in the result).
  ProcessResult Finish();
  // The same within `limit`; nothing when the child has not ended by then (the destructor then
  // kills it).
  std::optional<ProcessResult> FinishWithin(std::chrono::milliseconds limit);

 private:
  bool ReadUntil(const std::string& text, const std::string& stream, const int& fd);
  bool ReadSome();

  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  int outFd_ = -1;
  int errFd_ = -1;
  ProcessResult result_;
};

inline ProcessResult Run(const std::vector<std::string>& argv, const std::string& workingDirectory,
                         const std::map<std::string, std::string>& environment,
                         std::chrono::seconds lifetime = std::chrono::seconds(120)) {
  return Process(argv, workingDirectory, environment, lifetime).Finish();
}

}  // namespace testing_process
