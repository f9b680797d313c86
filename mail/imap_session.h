// Looks at an IMAP mailbox: connect with TLS (from the first byte, or raised with STARTTLS,
// which the server must offer), log in, ask STATUS. libcurl does the protocol and the TLS;
// certificates are checked against the system's trust store, and LUMARIS_MAIL_CA names a PEM
// file of further CAs that are trusted beside it.
//
// An ImapSession keeps its libcurl handle from one look to the next, so that a look reuses the
// logged-in connection while the server keeps it (libcurl checks that it is still open, and
// opens a new one when it is not) and a new connection reuses the certificate store. A failed
// look drops the handle, the connection and the trust store: the next look starts clean.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "mail/imap_status.h"
#include "mail/mailbox_address.h"

// How the session logs in: with the keyring's password, or with the netrc file's entry for the
// host and user (read by libcurl, so the password never passes through this code).
struct ImapLogin {
  std::string password;
  std::string netrcFile;
};

enum class ImapOutcome { Answered, Stopped, Failed };

class MailTrust;

// Used by one thread at a time.
class ImapSession {
 public:
  // A look waits as long as the server takes (with a limit on connecting and on silence), unless
  // `stop` is set, which ends it within a fraction of a second.
  explicit ImapSession(const std::atomic<bool>& stop);
  ~ImapSession();
  ImapSession(const ImapSession&) = delete;
  ImapSession& operator=(const ImapSession&) = delete;

  // One STATUS. `why` tells a failure in words that name the server, never the password.
  ImapOutcome Ask(const ImapAddress& address, const ImapLogin& login, ImapStatus* status,
                  std::string* why);
  // Closes the connection at once (without waiting for the server) and forgets the handle.
  void Drop();

 private:
  friend struct ImapSessionCallbacks;
  bool Open(std::string* why);
  ImapOutcome Perform(const ImapAddress& address, const ImapLogin& login, ImapStatus* status,
                      std::string* why);

  // What libcurl's callbacks reach.
  struct Transfer {
    const std::atomic<bool>* stop;
    std::string answer;
  };

  void* curl_ = nullptr;  // libcurl's easy handle
  Transfer transfer_;
  std::unique_ptr<MailTrust> trust_;
  ImapAddress address_;    // of the kept connection
  bool answered_ = false;  // the handle holds a connection that has answered
  std::string detail_;     // libcurl's words for a failure
};

// libcurl's words for a failure without the time the attempt took ("... after 3 ms: ...", "timed
// out after 30001 milliseconds ..."), so that the same failure on a retry is the same reason,
// said once.
std::string WithoutConnectDuration(std::string detail);

// A look on a session of its own, which ends with it.
ImapOutcome AskImapStatus(const ImapAddress& address, const ImapLogin& login,
                          const std::atomic<bool>& stop, ImapStatus* status, std::string* why);
