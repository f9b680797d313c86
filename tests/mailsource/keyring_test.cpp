// Mailbox passwords in a real Secret Service: gnome-keyring on a private session bus, filled by
// lumaris-setup --mail-password and read by the IMAP watcher to log in to a real server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dovecot_server.h"
#include "mail/imap_watcher.h"
#include "mail/mail_keyring.h"

namespace imaptest {
namespace {

// Stores passwords by running lumaris-setup and reads them back through KeyringLookup and
// ImapWatcher, on a session bus and a keyring made for this suite alone. The order of the suite's
// setup matters: the bus first, then the environment that names it, then the keyring daemon, then
// a lookup that proves the service answers, and last the mail server. A step that fails leaves its
// reason in unavailable_, and SetUp then skips each test.
constexpr const char* kDbusDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kKeyringDaemon = "/usr/bin/gnome-keyring-daemon";

// The bus, the keyring and the mail server are shared by the tests, so a password stored by one
// test is still there in the next.
class KeyringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Returns before anything is made; the pointers stay null, which delete in TearDownTestSuite
    // accepts.
    if (access(kDbusDaemon, X_OK) != 0 || access(kKeyringDaemon, X_OK) != 0) {
      unavailable_ = "dbus-daemon or gnome-keyring is not installed (tools/install-deps --tests)";
      return;
    }
    scratch_ = new testing_scratch::ScratchDir;
    fs::create_directories(*scratch_ / "home");
    fs::create_directories(*scratch_ / "run");
    // A runtime directory has to belong to its owner alone, so other users' access is taken away.
    fs::permissions(*scratch_ / "run", fs::perms::owner_all);
    const std::string bus = "unix:path=" + (*scratch_ / "bus");
    bus_ =
        new Process({kDbusDaemon, "--session", "--nofork", "--address=" + bus, "--print-address=1"},
                    scratch_->path(), {}, std::chrono::seconds(900));
    // The daemon prints its address once it listens, so this output is the sign that clients can
    // connect.
    if (!bus_->ReadOutputUntil("unix:")) {
      unavailable_ = "the private session bus did not start";
      return;
    }
    // Set before the daemon starts and before the first lookup, so that both use the private bus
    // and not the user's own. HOME moves the keyring's files into the scratch folder, where the
    // login keyring is looked for below.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    setenv("HOME", (*scratch_ / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (*scratch_ / "run").c_str(), 1);
    // A new login keyring, unlocked with the password on standard input. The daemon leaves
    // when its session bus goes away; its output goes to a file, so that nothing waits for it.
    const auto started =
        testing_process::Run({"/bin/sh", "-c",
                              "printf unlock | " + std::string(kKeyringDaemon) +
                                  " --daemonize --unlock --components=secrets >keyring.log 2>&1"},
                             scratch_->path(), {});
    if (started.exitStatus != 0) {
      unavailable_ = "gnome-keyring-daemon did not start";
      return;
    }
    // Ready once the login keyring is made and the service answers for it.
    const fs::path login = fs::path(*scratch_ / "home") / ".local/share/keyrings/login.keyring";
    // NotFound is the wanted answer: nobody stored this address, and only a working service can
    // say so. Any other answer means trying again until the wait runs out.
    const bool answers = testing_wait::WaitUntil([&login] {
      if (!fs::exists(login)) return false;
      KeyringLookup lookup;
      std::string password, why;
      return lookup.Find({ImapTls::Implicit, "nobody", "nowhere", 1, "INBOX"}, &password, &why) ==
             KeyringAnswer::NotFound;
    });
    if (!answers) unavailable_ = "gnome-keyring did not answer on the private bus";
    server_ = new DovecotServer;
    if (!server_->Prepare(&unavailable_)) return;
    setenv("LUMARIS_MAIL_CA", server_->File("TestCA.pem").c_str(), 1);
    // Names a file that is not made here, so a netrc of the user's own cannot supply the login in
    // place of the keyring.
    setenv("NETRC", (*scratch_ / "no-netrc").c_str(), 1);
  }
  static void TearDownTestSuite() {
    // The scratch folder goes last because the bus has its socket in it and the keyring its files.
    delete server_;
    delete bus_;
    delete scratch_;
  }
  void SetUp() override {
    if (!unavailable_.empty()) GTEST_SKIP() << unavailable_;
  }

  // lumaris-setup --mail-password, with the password on standard input.
  static testing_process::ProcessResult StorePassword(const std::string& url,
                                                      const std::string& password) {
    const std::string setup = std::string(std::getenv("LUMARIS_BIN_DIR")) + "/lumaris-setup";
    // The values travel as environment variables and not inside the shell text, so quotes or
    // spaces in a password need no escaping. lumaris-setup is last in the pipe, so the exit status
    // is its own.
    return testing_process::Run(
        {"/bin/sh", "-c",
         "printf '%s\\n' \"$PASSWORD\" | exec \"$SETUP\" --mail-password \"$URL\""},
        scratch_->path(), {{"PASSWORD", password}, {"SETUP", setup}, {"URL", url}});
  }

  static inline testing_scratch::ScratchDir* scratch_ = nullptr;
  static inline Process* bus_ = nullptr;
  static inline DovecotServer* server_ = nullptr;
  static inline std::string unavailable_;
};

TEST_F(KeyringTest, AStoredPasswordIsFoundForItsMailboxOnly) {
  auto stored = StorePassword("imaps://me@mail.example.org/INBOX", "first");
  ASSERT_EQ(stored.exitStatus, 0) << stored.err;
  // The password must not be echoed in the command's output.
  EXPECT_EQ(stored.out.find("first"), std::string::npos);
  // The first address had no port and this one says 993 with another mailbox, yet both name the
  // same entry, so "second" replaces "first".
  stored = StorePassword("imaps://me@mail.example.org:993/Archive", "second");
  ASSERT_EQ(stored.exitStatus, 0) << stored.err;
  struct Case {
    ImapAddress address;
    KeyringAnswer answer;
    const char* password;
  };
  // Kind of TLS, user, host and port together select the entry; the mailbox does not, so "Lists"
  // is found without having been stored. Each NotFound row differs from the stored address in just
  // one of the four.
  const Case cases[] = {
      {{ImapTls::Implicit, "me", "mail.example.org", 993, "INBOX"}, KeyringAnswer::Found, "second"},
      {{ImapTls::Implicit, "me", "mail.example.org", 993, "Lists"}, KeyringAnswer::Found, "second"},
      {{ImapTls::StartTls, "me", "mail.example.org", 993, "INBOX"}, KeyringAnswer::NotFound, ""},
      {{ImapTls::Implicit, "me", "mail.example.org", 10993, "INBOX"}, KeyringAnswer::NotFound, ""},
      {{ImapTls::Implicit, "you", "mail.example.org", 993, "INBOX"}, KeyringAnswer::NotFound, ""},
      {{ImapTls::Implicit, "me", "example.org", 993, "INBOX"}, KeyringAnswer::NotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.user + "@" + c.address.host + ":" + std::to_string(c.address.port));
    KeyringLookup lookup;
    std::string password, why;
    EXPECT_EQ(lookup.Find(c.address, &password, &why), c.answer) << why;
    EXPECT_EQ(password, c.password);
  }
}

TEST_F(KeyringTest, TheWatcherLogsInWithTheKeyringsPassword) {
  ASSERT_TRUE(server_->Start(DovecotServer::Tls::Offered));
  // The same text is stored under and parsed for the watcher, so both sides arrive at the same
  // keyring entry.
  const std::string url = "imap://" + std::string(kUser) +
                          "@127.0.0.1:" + std::to_string(server_->ImapPort()) + "/INBOX";
  const auto stored = StorePassword(url, kPassword);
  ASSERT_EQ(stored.exitStatus, 0) << stored.err;
  ImapAddress address;
  std::string error;
  ASSERT_TRUE(ParseImapAddress(url, &address, &error)) << error;
  // Delivered before the watcher exists, so that its very first look must already count one unseen
  // message.
  server_->Deliver("hello");
  ImapWatcher watcher(address);
  ImapLook look;
  EXPECT_TRUE(testing_wait::WaitUntil([&] {
    look = watcher.Latest();
    // A failure ends the wait too, so the check below can show its reason.
    return look.answers + look.failures > 0;
  }));
  EXPECT_TRUE(look.known) << look.problem;
  EXPECT_EQ(look.status.unseen, 1u);
}

}  // namespace
}  // namespace imaptest
