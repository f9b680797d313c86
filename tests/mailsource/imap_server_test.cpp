// The IMAP watcher against a real server: one session's outcomes, the mail's road through the
// watcher's answers, and a stop that does not wait for a server that never answers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <fstream>
#include <future>
#include <thread>

#include "dovecot_server.h"
#include "mail/imap_session.h"
#include "mail/imap_watcher.h"

namespace imaptest {
namespace {

// Runs AskImapStatus and ImapWatcher against one Dovecot server object that the suite prepares
// once and that SetUp starts for each test. When it could not be prepared, the reason kept in
// unavailable_ turns every fixture test into a skip. TearDown stops the server and puts back the
// CA variable and the netrc password, so a test may change either freely. WatcherSteps drives a
// watcher look by look through its counters of answers and failures. For the tests of stopping, a
// listener that stays silent or a relay that freezes stands between the watcher and an answer.
class ImapServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = PrepareSuiteServer(&unavailable_); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!unavailable_.empty()) GTEST_SKIP() << unavailable_;
    ASSERT_TRUE(server_->Start(DovecotServer::Tls::Offered));
  }
  void TearDown() override {
    if (server_ != nullptr) server_->Stop();
    // OneSessionAnswersOrSaysWhy points the variable at another CA and writes another password, so
    // both are put back for whatever runs next.
    setenv("LUMARIS_MAIL_CA", server_->File("TestCA.pem").c_str(), 1);
    WriteNetrc(kPassword);
  }

  static void WriteNetrc(const std::string& password) { server_->WriteNetrc(password); }
  // The port follows the kind of TLS and is asked for at each call, so call this after the server
  // has been started the way the test wants it.
  static ImapAddress Address(ImapTls tls, const char* mailbox = "INBOX") {
    const int port = tls == ImapTls::Implicit ? server_->ImapsPort() : server_->ImapPort();
    return {tls, kUser, "127.0.0.1", static_cast<USHORT>(port), mailbox};
  }
  static ImapLogin NetrcLogin() { return {"", server_->File("netrc")}; }

  static inline DovecotServer* server_ = nullptr;
  static inline std::string unavailable_;
};

// A refused or timed-out connect is one reason however long each attempt took, so it is said once.
TEST(ImapFailureText, AConnectsDurationIsNotPartOfItsReason) {
  // Only "after", a number and its unit are cut, wherever they stand: "after 30001 milliseconds"
  // goes from the middle of its text and "after 2718 ms" from before a colon. "after ms" has no
  // number and "after all" no duration, so both stay.
  const struct {
    const char* detail;
    const char* reason;
  } cases[] = {
      {"Failed to connect to 127.0.0.1 port 1 after 0 ms: Connection refused",
       "Failed to connect to 127.0.0.1 port 1: Connection refused"},
      {"Failed to connect to 127.0.0.1 port 1 after 2718 ms: Couldn't connect to server",
       "Failed to connect to 127.0.0.1 port 1: Couldn't connect to server"},
      {"Operation timed out after 30001 milliseconds with 0 bytes received",
       "Operation timed out with 0 bytes received"},
      {"Resolving timed out after ms", "Resolving timed out after ms"},
      {"the server said after all", "the server said after all"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutConnectDuration(c.detail), c.reason) << c.detail;
}

TEST_F(ImapServerTest, OneSessionAnswersOrSaysWhy) {
  // What a case changes between SetUp and its session; kNothing leaves the server and the settings
  // as SetUp made them.
  enum Change { kNothing, kWrongPassword, kOtherCa, kNoCa, kPlainServer, kServerStopped };
  struct Case {
    const char* name;
    ImapTls tls;
    Change change;
    const char* mailbox;
    bool answered;
    // A part of the reason that the session must give, not the whole text.
    const char* whyHas;
  };
  const Case cases[] = {
      {"imaps", ImapTls::Implicit, kNothing, "INBOX", true, ""},
      {"imap with STARTTLS", ImapTls::StartTls, kNothing, "INBOX", true, ""},
      {"wrong password", ImapTls::Implicit, kWrongPassword, "INBOX", false, "refused the login"},
      {"a CA that did not sign it", ImapTls::Implicit, kOtherCa, "INBOX", false, "not trusted"},
      {"the system's CAs alone", ImapTls::StartTls, kNoCa, "INBOX", false, "not trusted"},
      {"no such mailbox", ImapTls::Implicit, kNothing, "Nowhere", false, "Nowhere"},
      {"a server without STARTTLS", ImapTls::StartTls, kPlainServer, "INBOX", false,
       "does not offer STARTTLS"},
      {"server stopped", ImapTls::Implicit, kServerStopped, "INBOX", false, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.change) {
      case kWrongPassword:
        WriteNetrc("battery-staple");
        break;
      case kOtherCa:
        setenv("LUMARIS_MAIL_CA", server_->File("OtherCA.pem").c_str(), 1);
        break;
      case kNoCa:
        // Without the variable only the system's CAs count, and the test's own CA is not one of
        // them.
        unsetenv("LUMARIS_MAIL_CA");
        break;
      case kPlainServer:
        // SetUp has already started a server with TLS, so that one must stop before the plain one
        // starts.
        server_->Stop();
        ASSERT_TRUE(server_->Start(DovecotServer::Tls::None));
        break;
      case kServerStopped:
        server_->Stop();
        break;
      case kNothing:
        break;
    }
    std::atomic<bool> stop{false};
    ImapStatus status;
    std::string why;
    const ImapOutcome outcome =
        AskImapStatus(Address(c.tls, c.mailbox), NetrcLogin(), stop, &status, &why);
    EXPECT_EQ(outcome, c.answered ? ImapOutcome::Answered : ImapOutcome::Failed) << why;
    EXPECT_NE(why.find(c.whyHas), std::string::npos) << why;
    // "staple" is part of the wrong password written above; a reason must not quote the password
    // that was tried.
    EXPECT_EQ(why.find("staple"), std::string::npos) << why;
    EXPECT_EQ(why.find("horse"), std::string::npos) << why;
    if (c.answered) {
      EXPECT_NE(status.uidValidity, 0u);
    }
    // Each case needs a running server and the usual settings again, so the fixture's own steps
    // run between cases. After the last case the server is left running, and the fixture's final
    // TearDown stops it.
    TearDown();
    SetUp();
  }
}

TEST_F(ImapServerTest, APasswordGivenDirectlyLogsIn) {
  std::atomic<bool> stop{false};
  ImapStatus status;
  std::string why;
  EXPECT_EQ(AskImapStatus(Address(ImapTls::Implicit), {kPassword, ""}, stop, &status, &why),
            ImapOutcome::Answered)
      << why;
}

// The watcher never looks by itself here: every look is a LookNow, and the test waits for the
// answer (or failure) that it brings.
class WatcherSteps {
 public:
  // With hours between its own looks the watcher still looks once at its start. That first result
  // is waited for here; otherwise it could arrive during the first Look() and be taken for the
  // answer to LookNow.
  explicit WatcherSteps(const ImapAddress& address)
      : watcher_(address, {std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1)}) {
    testing_wait::WaitUntil([this] {
      const ImapLook look = watcher_.Latest();
      return look.answers + look.failures > 0;
    });
  }
  // A look counts as done when answers plus failures has grown, so a failed look ends the wait as
  // well. With 1 after the constructor, the first call waits for 2. The counters must be read
  // before LookNow, or a quick result would already be in them and the wait would run out.
  ImapLook Look() {
    const ImapLook before = watcher_.Latest();
    watcher_.LookNow();
    ImapLook after;
    const bool came = testing_wait::WaitUntil([&] {
      after = watcher_.Latest();
      return after.answers + after.failures > before.answers + before.failures;
    });
    // After a wait that ran out, the test is marked failed and the caller still gets the latest
    // state.
    EXPECT_TRUE(came);
    return after;
  }

 private:
  ImapWatcher watcher_;
};

TEST_F(ImapServerTest, TheNoticeFollowsTheServersAnswers) {
  struct Step {
    ServerChange action;
    bool answered;
    MailNews news;  // when answered
    ULONG unseen;
  };
  const MailNews kNew = MailNews::NewMail;
  const MailNews kSame = MailNews::Unchanged;
  const MailNews kNone = MailNews::NoneWaits;
  // Unseen mail runs 0, 1, 1, 2, then 0 once it is marked seen, and 1 after the next delivery. The
  // new UIDVALIDITY makes that same count news. The stopped server leaves the 1 of the last answer
  // standing through two looks, and its return with the same mailbox is no news.
  const Step steps[] = {
      {kLook, true, kNone, 0},          {kDeliver, true, kNew, 1},      {kLook, true, kSame, 1},
      {kDeliver, true, kNew, 2},        {kMarkSeen, true, kNone, 0},    {kDeliver, true, kNew, 1},
      {kNewUidValidity, true, kNew, 1}, {kStopServer, false, kSame, 1}, {kLook, false, kSame, 1},
      {kStartServer, true, kSame, 1},
  };
  WatcherSteps watcher(Address(ImapTls::StartTls));
  // Both live across all steps: each comparison is against what the step before left in them.
  SeenValues seen;
  ImapMemory memory;
  // Capture starts before the first failing step, so that the failure lines can be counted after
  // the last one.
  testing::internal::CaptureStderr();
  for (const Step& step : steps) {
    // The step's index, which works because step is a reference into the array; a copy would have
    // an unrelated address.
    SCOPED_TRACE(static_cast<int>(&step - steps));
    ASSERT_TRUE(server_->Make(step.action));
    const ImapLook look = watcher.Look();
    EXPECT_EQ(look.problem.empty(), step.answered) << look.problem;
    EXPECT_EQ(look.status.unseen, step.unseen);
    if (step.action == kNewUidValidity) {
      EXPECT_EQ(look.status.uidValidity, kRenewedUidValidity);
    }
    // While the server fails, the last answer stands and nothing changes on the panel.
    EXPECT_EQ(CompareImap(look.status, &seen, &memory), step.news);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  // Two failures for the same reason: said once.
  const std::size_t first = said.find("wplumars: mail: ");
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("wplumars: mail: ", first + 1), std::string::npos) << said;
}

// How many times the test's user has logged in to the server so far.
std::size_t Logins(const DovecotServer& server) {
  // The log is read from its beginning at each call and may hold logins of earlier tests, so
  // callers compare with a count taken beforehand.
  std::ifstream log(server.File("dovecot.log"));
  std::size_t count = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.find("Login: user=<" + std::string(kUser) + ">") != std::string::npos) ++count;
  }
  return count;
}

TEST_F(ImapServerTest, AWatcherKeepsItsLoginUntilTheServerGoes) {
  // Taken before the watcher exists, since its first look already logs in.
  const std::size_t before = Logins(*server_);
  WatcherSteps watcher(Address(ImapTls::Implicit));
  for (int look = 0; look < 3; ++look) {
    EXPECT_EQ(watcher.Look().problem, "");
  }
  // Four looks, the one at the start and three asked for, share a single login.
  EXPECT_EQ(Logins(*server_), before + 1);
  // A restart closes the kept connection; the next look logs in again and answers.
  server_->Stop();
  ASSERT_TRUE(server_->Start(DovecotServer::Tls::Offered));
  const ImapLook look = watcher.Look();
  EXPECT_EQ(look.problem, "");
  // Finding the kept connection closed must not count as a failure: the same look connects again
  // and answers.
  EXPECT_EQ(look.failures, 0u);
  EXPECT_EQ(Logins(*server_), before + 2);
}

TEST_F(ImapServerTest, StoppingDoesNotWaitForASilentServer) {
  // A server that takes the connection and never says a word.
  int port = 0;
  // Nobody accepts on this socket. The kernel completes the TCP connection from the listen queue,
  // so the watcher gets connected and then waits for a first byte of TLS that does not come.
  const int listener = SilentServer(&port);
  ASSERT_GE(listener, 0);
  ImapAddress silent{ImapTls::Implicit, kUser, "127.0.0.1", static_cast<USHORT>(port), "INBOX"};

  auto watcher = std::make_unique<ImapWatcher>(silent);
  // A listening socket turns readable when a connection waits to be accepted, so this shows that
  // the session has begun without taking the connection.
  pollfd waiting{listener, POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 60000), 1) << "the watcher never connected";
  // The minute tick reads the state while the session hangs.
  const ImapLook look = watcher->Latest();
  EXPECT_FALSE(look.known);
  // Far less than the session's own limit on a silent server (a minute).
  auto stopped = std::async(std::launch::async, [&] { watcher.reset(); });
  EXPECT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  // If the stop is late, the check above has failed already, but the listener must stay open until
  // the watcher is gone.
  stopped.wait();
  close(listener);
}

// Passes one connection through to a port of the server until it is frozen; then it holds both
// ends open and passes nothing, as a server that went silent does.
class FreezingRelay {
 public:
  // SilentServer writes port_ while listener_ is being initialised. The thread starts in the body,
  // when every member that Run uses is ready.
  explicit FreezingRelay(int serverPort) : listener_(SilentServer(&port_)), target_(serverPort) {
    thread_ = std::thread([this] { Run(); });
  }
  ~FreezingRelay() {
    // Run looks at done_ between polls of 100 ms, so the join is short. The listener is closed
    // only afterwards because Run may still be polling it.
    done_ = true;
    thread_.join();
    close(listener_);
  }
  int Port() const { return port_; }
  // Run notices this on its next pass; a poll already under way may still pass on what it finds.
  void Freeze() { frozen_ = true; }

 private:
  void Run() {
    pollfd waiting{listener_, POLLIN, 0};
    // Waits in slices of 100 ms rather than without limit, so that a relay nobody connects to can
    // still be destroyed.
    while (!done_ && poll(&waiting, 1, 100) == 0) {
    }
    if (done_) return;
    const int client = accept(listener_, nullptr, nullptr);
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(target_));
    // When the server cannot be reached, the client's end is closed at once below.
    if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      char buffer[4096];
      while (!done_) {
        if (frozen_ || poll(ends, 2, 100) <= 0) {
          // Sleeps 100 ms without touching either end; skipping the poll of the ends alone would
          // make the loop spin.
          if (frozen_) poll(nullptr, 0, 100);
          continue;
        }
        // Index 0 is the client and 1 the server, so 1 - from is the other end. A hang-up is read
        // too, because the read returning 0 is what shows the end.
        for (int from = 0; from < 2; ++from) {
          if ((ends[from].revents & (POLLIN | POLLHUP)) == 0) continue;
          const ssize_t got = read(ends[from].fd, buffer, sizeof buffer);
          // An end of input, an error or a short write all finish the relay, which then closes
          // both ends.
          if (got <= 0 || write(ends[1 - from].fd, buffer, got) != got) done_ = true;
        }
      }
    }
    close(server);
    close(client);
  }

  // Must stay declared before listener_: members are initialised in this order, and a later "= 0"
  // would wipe the port that SilentServer wrote.
  int port_ = 0;
  int listener_;
  int target_;
  std::atomic<bool> frozen_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST_F(ImapServerTest, StoppingDoesNotWaitForAServerThatWentSilent) {
  // Declared before the watcher, so that it also outlives it when an assertion leaves the test
  // early.
  FreezingRelay relay(server_->ImapsPort());
  ASSERT_GT(relay.Port(), 0);
  auto watcher = std::make_unique<ImapWatcher>(ImapAddress{
      ImapTls::Implicit, kUser, "127.0.0.1", static_cast<USHORT>(relay.Port()), "INBOX"});
  // A known state means that a whole session went through the relay, so the freeze hits an
  // established connection and not a handshake.
  ASSERT_TRUE(testing_wait::WaitUntil([&] { return watcher->Latest().known; }));
  // The watcher holds its logged-in connection; the server behind it stops answering.
  relay.Freeze();
  auto stopped = std::async(std::launch::async, [&] { watcher.reset(); });
  EXPECT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  stopped.wait();
}

}  // namespace
}  // namespace imaptest
