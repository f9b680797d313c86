// pmshell as a process watching an IMAP mailbox on a real server (dovecot, started by the
// fixture), whose login comes from a netrc file; the simulated clock stands still until the
// test moves it on by a minute.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <map>
#include <string>

#include "mailsource/dovecot_server.h"
#include "process_fixture.h"

namespace mailprocess {

class ImapShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string unavailable;
    if (!server_.Prepare(&unavailable)) GTEST_SKIP() << unavailable;
    ASSERT_TRUE(server_.Start(imaptest::DovecotServer::Tls::Offered));
    server_.WriteNetrc(imaptest::kPassword);
  }

  std::string Url() const {
    return "imaps://" + std::string(imaptest::kUser) +
           "@127.0.0.1:" + std::to_string(server_.ImapsPort()) + "/INBOX";
  }

  // The settings file watching the server's mailbox at once, with `flags`.
  void InstallWatching(ULONG flags) {
    Install(flags);
    std::string file = ReadText(root_ / "lumaris/wplumars.cfg");
    file.replace(34, SETTINGS_TEXT_SIZE, std::string(SETTINGS_TEXT_SIZE, '\0'));
    file.replace(34, Url().size(), Url());
    WriteText(root_ / "lumaris/wplumars.cfg", file);
  }

  std::map<std::string, std::string> ImapEnv() const {
    auto env = Env();
    env["PMSHELL_TRACE"] = "mail";
    env.merge(server_.LoginEnvironment());
    return env;
  }

  // The simulated clock moves on by a minute; the file's time moves too, so the shell reads it.
  void NextMinute() {
    std::string machine = ReadText(machine_);
    const std::size_t at = machine.find(":34\n") - 2;
    const int minute = std::stoi(machine.substr(at, 2)) + 1;
    machine.replace(at, 2, (minute < 10 ? "0" : "") + std::to_string(minute));
    WriteText(machine_, machine);
    const struct timespec later[2] = {{0, UTIME_NOW}, {std::time(nullptr) + ++moves_ * 5, 0}};
    utimensat(AT_FDCWD, machine_.c_str(), later, 0);
  }

  imaptest::DovecotServer server_;
  int moves_ = 0;
};

}  // namespace mailprocess
