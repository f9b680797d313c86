// A private Xvfb for one test program: started on a display number that the server picks
// itself (-displayfd), so parallel tests never collide; stopped when the program ends, and
// killed by the kernel if the program dies first, so that no server outlives its test and
// holds the test runner's output open.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class XvfbServer {
 public:
  // Empty display name when Xvfb is missing or did not start. `screen` as Xvfb's -screen 0.
  explicit XvfbServer(const char* screen = "1280x1024x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                          screen, "-nolisten",  "tcp",      nullptr};
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);  // the test died before the line above
      close(fds[0]);
      execvp("Xvfb", const_cast<char**>(argv));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it accepts clients; EOF means it died.
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }

  ~XvfbServer() { Stop(); }

  // Ends the server, as the end of a session would; its clients see the connection close.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};
