// Debian's dovecot as an ordinary process on 127.0.0.1: a configuration, a password file, a
// Maildir and certificates (a CA of the test's own, and a server certificate it signed) made in
// a scratch folder, and two free ports (imap with STARTTLS, imaps). Run as root, dovecot's own
// users run the login and mail processes (it runs neither as root); run as anyone else, that user
// runs everything.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/wait_until.h"

namespace imaptest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_process::Process;

inline constexpr const char* kDovecot = "/usr/sbin/dovecot";
inline constexpr const char* kUser = "me";
inline constexpr const char* kPassword = "correct-horse";

// A port that nothing listens on now.
inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// A listening socket on 127.0.0.1 that takes connections and never says a word: the socket, with
// its port in `port`; -1 when none could be made.
inline int SilentServer(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return fd;
}

inline bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

inline bool RunQuietly(const std::vector<std::string>& argv, const std::string& dir) {
  return testing_process::Run(argv, dir, {}).exitStatus == 0;
}

// A CA and what it signs, made once per folder.
inline bool MakeCa(const std::string& dir, const std::string& name) {
  return RunQuietly({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                     name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + name},
                    dir);
}

// What a test step does to the server or its mailbox.
enum ServerChange { kLook, kDeliver, kMarkSeen, kNewUidValidity, kStopServer, kStartServer };
inline constexpr unsigned kRenewedUidValidity = 4242;

class DovecotServer {
 public:
  enum class Tls { Offered, None };

  // False (with the reason in `why`) when dovecot or openssl is missing or fails to set up.
  bool Prepare(std::string* why) {
    if (access(kDovecot, X_OK) != 0) {
      *why = "dovecot-imapd is not installed (tools/install-deps --tests)";
      return false;
    }
    const std::string& dir = scratch_.path();
    std::ofstream(dir + "/server.cnf") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    if (!MakeCa(dir, "TestCA") || !MakeCa(dir, "OtherCA") ||
        !RunQuietly({"/usr/bin/openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout",
                     "server.key", "-out", "server.csr", "-subj", "/CN=localhost"},
                    dir) ||
        !RunQuietly({"/usr/bin/openssl", "x509", "-req", "-in", "server.csr", "-CA", "TestCA.pem",
                     "-CAkey", "TestCA.key", "-CAcreateserial", "-out", "server.pem", "-days", "2",
                     "-extfile", "server.cnf"},
                    dir)) {
      *why = "openssl could not make the test certificates";
      return false;
    }
    std::ofstream(dir + "/passwd") << kUser << ":{PLAIN}" << kPassword << "\n";
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(Maildir() / sub);
    // dovecot's processes read these as its own users when the test runs as root.
    chmod(dir.c_str(), 0755);
    chmod((dir + "/passwd").c_str(), 0644);
    imapPort_ = FreePort();
    imapsPort_ = FreePort();
    return true;
  }

  bool Start(Tls tls) {
    WriteConfig(tls);
    process_ = std::make_unique<Process>(
        std::vector<std::string>{kDovecot, "-F", "-c", scratch_ / "dovecot.conf"}, scratch_.path(),
        std::map<std::string, std::string>{}, std::chrono::seconds(600));
    const int port = imapPort_;
    return testing_wait::WaitUntil([port] { return Accepts(port); });
  }

  void Stop() {
    if (!process_) return;
    process_->Signal(SIGTERM);
    process_->Finish();
    process_.reset();
  }

  ~DovecotServer() { Stop(); }

  // A message that a delivery agent left in new/.
  void Deliver(const std::string& name) {
    std::ofstream(Maildir() / "new" / name) << "Subject: " << name << "\r\n\r\nHello.\r\n";
    GiveToMailUser(Maildir() / "new" / name);
  }
  // A mail program on another machine read every message.
  void MarkAllSeen() {
    for (const auto& entry : fs::directory_iterator(Maildir() / "new")) {
      fs::rename(entry.path(), Maildir() / "cur" / (entry.path().filename().string() + ":2,S"));
    }
    for (const auto& entry : fs::directory_iterator(Maildir() / "cur")) {
      const std::string name = entry.path().filename().string();
      if (name.find(":2,") == std::string::npos) {
        fs::rename(entry.path(), Maildir() / "cur" / (name + ":2,S"));
      }
    }
  }
  // The mailbox is made anew: dovecot forgets its UIDs and takes the UIDVALIDITY given. Its
  // folders change as a new mailbox's do, so that a dovecot process that still holds the old
  // mailbox's index (a logged-in connection) looks at the mailbox again.
  void RenewUidValidity(unsigned uidValidity) {
    for (const auto& entry : fs::directory_iterator(Maildir())) {
      if (entry.path().filename().string().rfind("dovecot", 0) == 0) fs::remove(entry.path());
    }
    std::ofstream(Maildir() / "dovecot-uidlist") << "3 V" << uidValidity << " N1\n";
    GiveToMailUser(Maildir() / "dovecot-uidlist");
    for (const char* sub : {"cur", "new"}) {
      fs::last_write_time(Maildir() / sub, fs::last_write_time(Maildir() / sub) + 2s);
    }
  }

  // The netrc file File("netrc") with the test user's login, readable by its owner alone.
  void WriteNetrc(const std::string& password) const {
    const std::string path = File("netrc");
    std::ofstream(path, std::ios::trunc)
        << "machine 127.0.0.1 login " << kUser << " password " << password << "\n";
    chmod(path.c_str(), 0600);
  }
  // What a process that logs in needs: the netrc file, the test's CA, and no Secret Service
  // (the keyring then answers at once that there is none).
  std::map<std::string, std::string> LoginEnvironment() const {
    return {{"NETRC", File("netrc")},
            {"LUMARIS_MAIL_CA", File("TestCA.pem")},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
  }
  // The same for this process, with the right password in the netrc file.
  void LogInFromThisProcess() const {
    WriteNetrc(kPassword);
    for (const auto& [name, value] : LoginEnvironment()) setenv(name.c_str(), value.c_str(), 1);
  }

  // Makes one change: a delivery of the next numbered message, every message read, the mailbox
  // made anew with kRenewedUidValidity, or the server stopped or started again with TLS. False
  // when the server does not start.
  bool Make(ServerChange change) {
    switch (change) {
      case kDeliver:
        Deliver("message" + std::to_string(++delivered_));
        break;
      case kMarkSeen:
        MarkAllSeen();
        break;
      case kNewUidValidity:
        RenewUidValidity(kRenewedUidValidity);
        break;
      case kStopServer:
        Stop();
        break;
      case kStartServer:
        return Start(Tls::Offered);
      case kLook:
        break;
    }
    return true;
  }

  int ImapPort() const { return imapPort_; }
  int ImapsPort() const { return imapsPort_; }
  std::string File(const std::string& name) const { return scratch_ / name; }
  fs::path Maildir() const { return fs::path(scratch_.path()) / "mail" / kUser / "Maildir"; }

 private:
  static bool AsRoot() { return geteuid() == 0; }
  static uid_t MailUid() {
    const passwd* entry = getpwnam("dovecot");
    return AsRoot() && entry ? entry->pw_uid : geteuid();
  }
  static gid_t MailGid() {
    const passwd* entry = getpwnam("dovecot");
    return AsRoot() && entry ? entry->pw_gid : getegid();
  }
  void GiveToMailUser(const fs::path& path) const {
    if (AsRoot() && chown(path.c_str(), MailUid(), MailGid()) != 0) ADD_FAILURE() << path;
  }

  void WriteConfig(Tls tls) {
    const std::string& dir = scratch_.path();
    fs::create_directories(dir + "/run");
    if (AsRoot()) {
      for (const auto& entry : fs::recursive_directory_iterator(dir + "/mail")) {
        GiveToMailUser(entry.path());
      }
      GiveToMailUser(dir + "/mail");
    }
    const passwd* self = getpwuid(geteuid());
    const std::string internal = AsRoot() ? "dovecot" : self->pw_name;
    const std::string login = AsRoot() ? "dovenull" : self->pw_name;
    std::ofstream conf(dir + "/dovecot.conf");
    conf << "base_dir = " << dir << "/run\n"
         << "state_dir = " << dir << "/run/state\n"
         << "log_path = " << dir << "/dovecot.log\n"
         << "protocols = imap\nlisten = 127.0.0.1\n"
         << "default_internal_user = " << internal << "\n"
         << "default_login_user = " << login << "\n"
         << "first_valid_uid = " << MailUid() << "\n"
         << "auth_mechanisms = plain login\n"
         << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " << dir
         << "/passwd\n}\n"
         << "userdb {\n  driver = static\n  args = uid=" << MailUid() << " gid=" << MailGid()
         << " home=" << dir << "/mail/%u\n}\n"
         << "mail_location = maildir:~/Maildir\n"
         << "service anvil {\n  chroot =\n}\n";
    if (tls == Tls::Offered) {
      conf << "ssl = required\nssl_cert = <" << dir << "/server.pem\nssl_key = <" << dir
           << "/server.key\n"
           << "service imap-login {\n  chroot =\n  inet_listener imap {\n    port = " << imapPort_
           << "\n  }\n  inet_listener imaps {\n    port = " << imapsPort_
           << "\n    ssl = yes\n  }\n}\n";
    } else {
      conf << "ssl = no\ndisable_plaintext_auth = no\n"
           << "service imap-login {\n  chroot =\n  inet_listener imap {\n    port = " << imapPort_
           << "\n  }\n  inet_listener imaps {\n    port = 0\n  }\n}\n";
    }
  }

  testing_scratch::ScratchDir scratch_;
  int imapPort_ = 0;
  int imapsPort_ = 0;
  int delivered_ = 0;
  std::unique_ptr<Process> process_;
};

// A server for a whole suite, with this process logged in to it; `unavailable` tells why there
// is none to start (the suite's tests then skip).
inline DovecotServer* PrepareSuiteServer(std::string* unavailable) {
  auto* server = new DovecotServer;
  if (server->Prepare(unavailable)) server->LogInFromThisProcess();
  return server;
}

}  // namespace imaptest
