// One look at an IMAP mailbox: connect with TLS (from the first byte, or raised with STARTTLS,
// which the server must offer), log in, ask STATUS, log out. libcurl does the protocol and the
// TLS; certificates are checked against the system's trust store, and LUMARIS_MAIL_CA names a
// PEM file of further CAs that are trusted beside it.
#pragma once

#include <atomic>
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

// Waits as long as the server takes (with a limit on connecting and on silence), unless `stop`
// is set, which ends the session within a fraction of a second. `why` tells a failure in words
// that name the server, never the password.
ImapOutcome AskImapStatus(const ImapAddress& address, const ImapLogin& login,
                          const std::atomic<bool>& stop, ImapStatus* status, std::string* why);

// The trust store for a session: the system's, with LUMARIS_MAIL_CA's certificates added. Empty
// when LUMARIS_MAIL_CA is not set (the system's store as libcurl finds it). False with `error`
// when the file cannot be read.
bool MailTrustBundle(std::string* bundle, std::string* error);
