#include "testclass/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace testing_process {

Process::Process(const std::vector<std::string>& argv, const std::string& workingDirectory,
                 const std::map<std::string, std::string>& environment,
                 std::chrono::seconds lifetime)
    : deadline_(std::chrono::steady_clock::now() + lifetime) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The environment is made before the fork: the child may only make async-signal-safe calls.
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    std::size_t equals = text.find('=');
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // Under the leak checker a child would report its suppressions on standard error, which the
  // tests compare.
  if (auto lsan = merged.find("LSAN_OPTIONS"); lsan != merged.end()) {
    lsan->second += ":print_suppressions=0";
  }
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      merged.erase(name);
    } else {
      merged[name] = value;
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : merged) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // A test that dies takes its programs along, so none outlives it holding the runner's
    // output open.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // The test runner may block signals; the child must receive them as a shell would.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
}

Process::~Process() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Finish();
  }
}

// False once both streams have ended, or at the deadline.
bool Process::ReadSome() {
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline_ - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  const int ready = poll(fds, 2, static_cast<int>(left.count()));
  if (ready < 0) return true;
  if (ready == 0) return false;
  int* fdOf[2] = {&outFd_, &errFd_};
  std::string* textOf[2] = {&result_.out, &result_.err};
  for (int i = 0; i < 2; ++i) {
    if (!fds[i].revents) continue;
    char buffer[4096];
    ssize_t n = read(*fdOf[i], buffer, sizeof buffer);
    if (n > 0) {
      textOf[i]->append(buffer, static_cast<size_t>(n));
    } else {
      close(*fdOf[i]);
      *fdOf[i] = -1;
    }
  }
  return true;
}

bool Process::ReadUntil(const std::string& text, const std::string& stream, const int& fd) {
  while (stream.find(text) == std::string::npos) {
    if (fd < 0 || !ReadSome()) return false;
  }
  return true;
}

bool Process::ReadOutputUntil(const std::string& text) {
  return ReadUntil(text, result_.out, outFd_);
}

bool Process::ReadErrorUntil(const std::string& text) {
  return ReadUntil(text, result_.err, errFd_);
}

void Process::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

ProcessResult Process::Finish() {
  while (ReadSome()) {
  }
  if (pid_ > 0 && (outFd_ >= 0 || errFd_ >= 0)) {
    // The deadline passed with the child's streams still open.
    kill(pid_, SIGKILL);
    result_.err += "\n(the program was still running at the test's deadline and was killed)\n";
  }
  for (int* fd : {&outFd_, &errFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    if (WIFEXITED(status)) result_.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
    pid_ = -1;
  }
  return result_;
}

std::optional<ProcessResult> Process::FinishWithin(std::chrono::milliseconds limit) {
  const auto lifetime = deadline_;
  deadline_ = std::min(deadline_, std::chrono::steady_clock::now() + limit);
  while (ReadSome()) {
  }
  bool ended = outFd_ < 0 && errFd_ < 0;
  if (ended && pid_ > 0) {
    // The streams may end a little before the process: wait for the exit itself, through a
    // descriptor of the process that poll() reports once it has ended.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      pollfd exited = {pidFd, POLLIN, 0};
      ended = poll(&exited, 1, static_cast<int>(std::max<long long>(0, left.count()))) > 0;
      close(pidFd);
    }
  }
  deadline_ = lifetime;
  if (!ended) return std::nullopt;
  return Finish();
}

}  // namespace testing_process
