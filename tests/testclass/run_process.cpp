#include "testclass/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace testing_process {

Process::Process(const std::vector<std::string>& argv, const std::string& workingDirectory,
                 const std::map<std::string, std::string>& environment) {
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
  pid_ = fork();
  if (pid_ == 0) {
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

bool Process::ReadSome(int timeoutMs) {
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  if (poll(fds, 2, timeoutMs) <= 0) return true;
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

bool Process::ReadOutputUntil(const std::string& text) {
  while (result_.out.find(text) == std::string::npos) {
    if (outFd_ < 0 || !ReadSome()) return false;
  }
  return true;
}

void Process::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

ProcessResult Process::Finish() {
  while (ReadSome()) {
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
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  auto left = [&] {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
  };
  while (outFd_ >= 0 || errFd_ >= 0) {
    if (Clock::now() >= deadline) return std::nullopt;
    ReadSome(left());
  }
  if (pid_ <= 0) return result_;
  // The streams may end a little before the process: wait for the exit itself, through a
  // descriptor of the process that poll() reports once it has ended.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd >= 0) {
    pollfd exited = {pidFd, POLLIN, 0};
    const int ready = poll(&exited, 1, left());
    close(pidFd);
    if (ready <= 0) return std::nullopt;
  }
  return Finish();
}

}  // namespace testing_process
