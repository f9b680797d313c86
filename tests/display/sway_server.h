// A private headless sway for one test: its own runtime folder and configuration (one output
// of 1280 x 800 at scale 1), started as an ordinary user because sway refuses to run as root
// (as root, the test makes the user lumaris-sway once; otherwise it runs as the test's own
// user). Stopped when the test ends, and killed by the kernel if the test dies first. A test
// skips with reason() when sway cannot start here.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "testclass/run_process.h"
#include "testclass/wait_until.h"

class SwayServer {
 public:
  static constexpr int kWidth = 1280, kHeight = 800;

  SwayServer() {
    for (const char* tool : {"/usr/bin/sway", "/usr/bin/swaymsg", "/usr/bin/grim"}) {
      if (access(tool, X_OK) != 0) {
        reason_ = std::string(tool) + " is not installed (tools/install-deps --tests)";
        return;
      }
    }
    if (!ChooseUser()) return;
    char name[] = "/tmp/lumaris-sway-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      reason_ = "no folder for sway";
      return;
    }
    dir_ = name;
    chmod(dir_.c_str(), 0755);
    runtime_ = dir_ + "/run";
    mkdir(runtime_.c_str(), 0700);
    if (chown(runtime_.c_str(), uid_, gid_) != 0) {
      reason_ = "cannot give sway its runtime folder";
      return;
    }
    std::ofstream(dir_ + "/config")
        << "output HEADLESS-1 resolution " << kWidth << "x" << kHeight << " position 0 0 scale 1\n";
    Start();
  }

  ~SwayServer() {
    Stop();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // Why sway is not there; empty once it runs.
  const std::string& reason() const { return reason_; }

  // What a client of this sway needs in its environment.
  std::map<std::string, std::string> Environment() const {
    return {{"XDG_RUNTIME_DIR", runtime_},
            {"WAYLAND_DISPLAY", socket_},
            {"SWAYSOCK", ipc_},
            {"DISPLAY", ""}};
  }

  // Runs swaymsg with `args`; its standard output.
  std::string Message(std::vector<std::string> args) const {
    args.insert(args.begin(), "/usr/bin/swaymsg");
    return testing_process::Run(args, dir_, Environment()).out;
  }

  // Ends sway, as the end of a session would; its clients see the connection close.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  const std::string& dir() const { return dir_; }

 private:
  bool ChooseUser() {
    if (geteuid() != 0) {
      uid_ = geteuid();
      gid_ = getegid();
      return true;
    }
    if (getpwnam(kUser) == nullptr) {
      testing_process::Run({"/usr/sbin/useradd", "--system", "--no-create-home", "--shell",
                            "/usr/sbin/nologin", kUser},
                           "/", {});
    }
    const passwd* user = getpwnam(kUser);
    if (user == nullptr) {
      reason_ = std::string("sway refuses root, and the user ") + kUser + " cannot be made";
      return false;
    }
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    return true;
  }

  void Start() {
    const std::string config = dir_ + "/config", log = dir_ + "/sway.log";
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // Opened before the change of user: the folder is the test's.
      if (freopen(log.c_str(), "w", stdout) == nullptr) _exit(126);
      dup2(STDOUT_FILENO, STDERR_FILENO);
      if (geteuid() == 0 &&
          (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0)) {
        _exit(126);
      }
      // After the change of user, which clears it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);  // the test died before the line above
      clearenv();
      setenv("PATH", "/usr/bin:/bin", 1);
      setenv("HOME", dir_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      setenv("WLR_BACKENDS", "headless", 1);
      setenv("WLR_RENDERER", "pixman", 1);
      setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
      execl("/usr/bin/sway", "sway", "-c", config.c_str(), nullptr);
      _exit(127);
    }
    // Up once its sockets are there and its output is on.
    bool up = testing_wait::WaitUntil(
        [&] {
          if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
          }
          FindSockets();
          if (socket_.empty() || ipc_.empty()) return false;
          std::string outputs = Message({"-t", "get_outputs"});
          std::erase(outputs, ' ');
          return outputs.find("\"active\":true") != std::string::npos;
        },
        std::chrono::seconds(20));
    if (!up || pid_ < 0) {
      std::ifstream in(log);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      reason_ = "sway did not start: " + text.substr(text.size() > 400 ? text.size() - 400 : 0);
      Stop();
    }
  }

  void FindSockets() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_, ec)) {
      const std::string name = entry.path().filename();
      if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) {
        socket_ = name;
      } else if (name.rfind("sway-ipc.", 0) == 0) {
        ipc_ = entry.path();
      }
    }
  }

  static constexpr const char* kUser = "lumaris-sway";
  std::string reason_, dir_, runtime_, socket_, ipc_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t pid_ = -1;
};
