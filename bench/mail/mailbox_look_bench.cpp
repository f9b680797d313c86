// The update thread's cost of the minute's look at the mailbox (the look and its check, as the
// update loop runs them once a minute) for each kind of mailbox: a file, a Maildir folder with
// ten waiting messages, and an IMAP mailbox whose watcher has its answer (a real dovecot, as
// the tests start it) or whose server cannot be reached. Nothing changes between looks, so no
// notice starts or ends in the loop. Beside them, what the IMAP watcher's thread spends once a
// minute: a STATUS on a new session (connection, TLS from the first byte, login from a netrc
// file), and on the session kept from the look before, as the watcher asks it.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kernel/doscalls.h"
#include "mail/imap_session.h"
#include "mail/mail.h"
#include "mail/mailbox_follow.h"
#include "mailsource/dovecot_server.h"
#include "settings/settings.h"
#include "testclass/wait_until.h"

namespace {

namespace fs = std::filesystem;

// A simulated machine whose drive C: is a temporary folder holding both local mailboxes.
const fs::path& Drive() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "lumaris-mailbench-XXXXXX").string();
    fs::path made = mkdtemp(pattern.data());
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Drive().parent_path(), ignored);
    });
    fs::create_directories(made / "c" / "mail");
    std::ofstream(made / "c" / "mail" / "inbox") << std::string(5000, 'm');
    for (const char* sub : {"cur", "new", "tmp"}) {
      fs::create_directories(made / "c" / "mail" / "Maildir" / sub);
    }
    for (int i = 0; i < 10; ++i) {
      std::ofstream(made / "c" / "mail" / "Maildir" / "new" / (std::to_string(i) + ".host"));
    }
    std::ofstream(made / "machine.ini")
        << "[machine]\nboot-drive = c\nms-since-boot = 600000\nclock = frozen\n"
        << "date-time = 2026-12-16 12:07:34\n[drive c]\ndir = " << (made / "c").string()
        << "\ndevice = fixed\nfs = HPFS\ntotal = 100000000\nfree = 25000000\n";
    std::string error;
    if (!pmhost::UseSimulatedMachine((made / "machine.ini").c_str(), &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
    return made / "c";
  }();
  return root;
}

void Watch(const std::string& field) {
  Drive();
  ResetMailForTest();
  Settings.flags = WATCH_MAIL;
  MailStartDelay = 0;
  std::snprintf(Settings.mailFile, sizeof Settings.mailFile, "%s", field.c_str());
  FollowMailboxSettings();
}

void Looks(benchmark::State& state) {
  CheckMailFile();  // the first look may start a notice; the others change nothing
  for (auto _ : state) {
    CheckMailFile();
  }
  ResetMailForTest();
}

void BM_MinuteLookFile(benchmark::State& state) {
  Watch("c:\\mail\\inbox");
  Looks(state);
}
BENCHMARK(BM_MinuteLookFile)->Unit(benchmark::kMicrosecond);

void BM_MinuteLookMaildir(benchmark::State& state) {
  Watch("c:\\mail\\Maildir");
  Looks(state);
}
BENCHMARK(BM_MinuteLookMaildir)->Unit(benchmark::kMicrosecond);

// The tests' dovecot with one unseen message, made once; null (with `why`) when it cannot run.
imaptest::DovecotServer* Server(std::string* why) {
  static imaptest::DovecotServer* server = [why] {
    auto* made = new imaptest::DovecotServer;
    if (!made->Prepare(why) || !made->Start(imaptest::DovecotServer::Tls::Offered))
      return static_cast<imaptest::DovecotServer*>(nullptr);
    made->LogInFromThisProcess();
    made->Deliver("message1");
    return made;
  }();
  return server;
}

// The server's mailbox, or false (the benchmark skipped, saying why) without a server.
bool ServerMailbox(benchmark::State& state, ImapAddress* address, ImapLogin* login) {
  std::string why;
  const imaptest::DovecotServer* server = Server(&why);
  if (server == nullptr) {
    state.SkipWithError(("no dovecot: " + why).c_str());
    return false;
  }
  *address = {ImapTls::Implicit, imaptest::kUser, "127.0.0.1",
              static_cast<USHORT>(server->ImapsPort()), "INBOX"};
  *login = {"", server->File("netrc")};
  return true;
}

// False, with the benchmark skipped saying why, unless the server answered.
bool Answered(benchmark::State& state, ImapOutcome outcome, const std::string& why) {
  if (outcome == ImapOutcome::Answered) return true;
  state.SkipWithError(why.c_str());
  return false;
}

void BM_MinuteLookImapServerUp(benchmark::State& state) {
  ImapAddress address;
  ImapLogin login;
  if (!ServerMailbox(state, &address, &login)) return;
  Watch("imaps://" + address.user + "@127.0.0.1:" + std::to_string(address.port) + "/INBOX");
  const bool answered = testing_wait::WaitUntil([&] {
    ImapLook look;
    return LatestImapLook(address, &look) && look.known;
  });
  if (!answered) {
    state.SkipWithError("the server never answered");
    return;
  }
  Looks(state);
}
BENCHMARK(BM_MinuteLookImapServerUp)->Unit(benchmark::kMicrosecond);

void BM_MinuteLookImapUnreachable(benchmark::State& state) {
  // Nothing listens on port 1 of the loopback address: every session fails at once.
  Watch("imaps://me@127.0.0.1:1/INBOX");
  Looks(state);
}
BENCHMARK(BM_MinuteLookImapUnreachable)->Unit(benchmark::kMicrosecond);

void BM_ImapSession(benchmark::State& state) {
  ImapAddress address;
  ImapLogin login;
  if (!ServerMailbox(state, &address, &login)) return;
  const std::atomic<bool> stop{false};
  std::string why;
  for (auto _ : state) {
    ImapStatus status;
    if (!Answered(state, AskImapStatus(address, login, stop, &status, &why), why)) return;
  }
}
BENCHMARK(BM_ImapSession)->Unit(benchmark::kMillisecond);

// The watcher's look in its steady state: the same session as the look before, so the logged-in
// connection is asked again.
void BM_ImapSessionKept(benchmark::State& state) {
  ImapAddress address;
  ImapLogin login;
  if (!ServerMailbox(state, &address, &login)) return;
  const std::atomic<bool> stop{false};
  ImapSession session(stop);
  std::string why;
  ImapStatus status;
  if (!Answered(state, session.Ask(address, login, &status, &why), why)) return;
  for (auto _ : state) {
    if (!Answered(state, session.Ask(address, login, &status, &why), why)) return;
  }
}
BENCHMARK(BM_ImapSessionKept)->Unit(benchmark::kMillisecond);

}  // namespace
