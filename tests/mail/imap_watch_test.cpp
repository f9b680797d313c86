// The mail watcher with an IMAP mailbox on a real server (dovecot, started by the test): the
// module's own watcher follows the field, the minute's look reads its latest answer, and a
// server that fails or never answers changes nothing and holds nothing up. The test asks the
// watcher for each session and waits for its outcome, then takes the minute's look.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>

#include "mail/mailbox_follow.h"
#include "mail_fixture.h"
#include "mailsource/dovecot_server.h"

namespace mailtest {
namespace {

using imaptest::DovecotServer;

class ImapWatchTest : public MailTest {
 protected:
  static void SetUpTestSuite() {
    MailTest::SetUpTestSuite();
    server_ = imaptest::PrepareSuiteServer(&unavailable_);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!unavailable_.empty()) GTEST_SKIP() << unavailable_;
    MailTest::SetUp();
    server_->MarkAllSeen();
    ASSERT_TRUE(server_->Start(DovecotServer::Tls::Offered));
  }
  void TearDown() override {
    if (!unavailable_.empty()) return;
    MailTest::TearDown();
    server_->Stop();
  }

  static std::string Url(int port) {
    return "imaps://" + std::string(imaptest::kUser) + "@127.0.0.1:" + std::to_string(port) +
           "/INBOX";
  }
  static ImapLook Latest() {
    ImapLook look;
    ImapAddress address;
    std::string error;
    ParseImapAddress(Settings.mailFile, &address, &error);
    LatestImapLook(address, &look);
    return look;
  }
  static ULONG Sessions() {
    const ImapLook look = Latest();
    return look.answers + look.failures;
  }
  // Sets the field as the eMail page does, and waits for the new watcher's first session.
  static void Watch(const std::string& url) {
    SetMailFile(url.c_str());
    FollowMailboxSettings();
    EXPECT_TRUE(testing_wait::WaitUntil([] { return Sessions() > 0; }));
  }
  // One more session of the watcher, ended before the minute's look.
  static void Session() {
    const ULONG before = Sessions();
    ASSERT_TRUE(AskImapNow());
    EXPECT_TRUE(testing_wait::WaitUntil([&] { return Sessions() > before; }));
  }

  static inline DovecotServer* server_ = nullptr;
  static inline std::string unavailable_;
};

// Whether the peer closed the connection within `ms`; what it sent meanwhile is read and dropped.
bool PeerClosed(int fd, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    char bytes[4096];
    const ssize_t got = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got == 0) return true;
    if (got > 0) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    poll(&wait, 1, static_cast<int>(left.count()));
  }
}

TEST_F(ImapWatchTest, NoticeFollowsTheServer) {
  using namespace imaptest;
  struct Step {
    const char* name;
    ServerChange action;
    bool active;         // after the next minute's look
    bool click = false;  // on the clock window, before the change
  };
  const Step steps[] = {
      {"an empty mailbox", kLook, false},
      {"a message delivered", kDeliver, true},
      {"read on another machine", kMarkSeen, false},
      {"another delivered", kDeliver, true},
      {"the server stopped: the notice stays", kStopServer, true},
      {"the server back, nothing new", kStartServer, true},
      {"clicked away", kLook, false, true},
      {"the server stopped: no notice comes", kStopServer, false},
  };
  Watch(Url(server_->ImapsPort()));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.click) MailClockClicked();
    ASSERT_TRUE(server_->Make(step.action));
    const LONG seenTime = Settings.mailSeenTime.load();
    const LLONG seenSize = Settings.mailSeenSize.load();
    Session();
    CheckMailFile();
    EXPECT_EQ(Active(), step.active);
    if (step.action == kStopServer) {
      EXPECT_FALSE(Latest().problem.empty());
      EXPECT_EQ(Settings.mailSeenTime.load(), seenTime) << "nothing seen changes";
      EXPECT_EQ(Settings.mailSeenSize.load(), seenSize);
    }
  }
}

// A detach while the notice shows stops the watcher, and a restart's watcher brings the notice
// back from the seen values in the settings file.
TEST_F(ImapWatchTest, UndismissedNoticeComesBackAfterARestart) {
  server_->Deliver("waiting");
  Watch(Url(server_->ImapsPort()));
  CheckMailFile();
  ASSERT_TRUE(Active());
  EndMailNoticeForDetach();
  StopFollowingMailbox();
  EXPECT_FALSE(AskImapNow()) << "no watcher after the detach";
  Restart();
  Watch(std::string(Settings.mailFile));
  CheckMailFile();
  EXPECT_TRUE(Active());
}

// The watcher follows the field and the watch flag: a new address replaces it, and a file or
// watching turned off stops it.
TEST_F(ImapWatchTest, WatcherFollowsTheField) {
  Watch(Url(server_->ImapsPort()));
  Watch("imap://" + std::string(imaptest::kUser) +
        "@127.0.0.1:" + std::to_string(server_->ImapPort()) + "/INBOX");
  EXPECT_TRUE(Latest().problem.empty()) << "the STARTTLS address answers: " << Latest().problem;
  Settings.flags = SHOW_CLOCK;
  FollowMailboxSettings();
  EXPECT_FALSE(AskImapNow()) << "watching turned off";
  Settings.flags = SHOW_CLOCK | WATCH_MAIL;
  FollowMailboxSettings();
  EXPECT_TRUE(AskImapNow());
  SetMailFile("c:\\mail\\inbox");
  FollowMailboxSettings();
  EXPECT_FALSE(AskImapNow()) << "a file";
}

// A server that takes the connection and never says a word: the minute's look comes back while
// the session still hangs, changes nothing, and a changed field stops the session.
TEST_F(ImapWatchTest, SilentServerHoldsNothingUp) {
  int port = 0;
  const int listener = imaptest::SilentServer(&port);
  ASSERT_GE(listener, 0);
  SetMailFile(Url(port).c_str());
  FollowMailboxSettings();
  pollfd waiting{listener, POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 60000), 1) << "the watcher never connected";
  const int session = accept(listener, nullptr, nullptr);
  ASSERT_GE(session, 0);

  CheckMailFile();
  EXPECT_FALSE(Active());
  EXPECT_EQ(Settings.mailSeenTime.load(), 0);
  EXPECT_FALSE(PeerClosed(session, 0)) << "the session is still open: the look did not wait";

  SetMailFile("c:\\mail\\inbox");
  FollowMailboxSettings();
  EXPECT_TRUE(PeerClosed(session, 60000)) << "the stop ended the session";
  close(session);
  close(listener);
}

}  // namespace
}  // namespace mailtest
