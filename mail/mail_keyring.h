// Mailbox passwords in the desktop's keyring, through the Secret Service. An entry is found by
// the protocol (imap or imaps), the server, the port and the user, the attributes that other
// mail programs' entries carry too; the mailbox is left out, since one login reaches them all.
#pragma once

#include <string>

#include "mail/mailbox_address.h"

enum class KeyringAnswer {
  Found,
  NotFound,     // the keyring answered and holds no password for the mailbox
  Unavailable,  // no Secret Service, a locked keyring that stayed locked, or a cancelled lookup
};

// One lookup, which another thread may cancel (a keyring that asks the user to unlock it may
// take as long as the user does).
class KeyringLookup {
 public:
  KeyringLookup();
  ~KeyringLookup();
  KeyringLookup(const KeyringLookup&) = delete;
  KeyringLookup& operator=(const KeyringLookup&) = delete;

  // `why` tells, for Unavailable, what the Secret Service said; never the password.
  KeyringAnswer Find(const ImapAddress& address, std::string* password, std::string* why);
  void Cancel();

 private:
  void* cancellable_;  // a GCancellable
};

// Stores (or replaces) the password of a mailbox. False with `error` when the keyring cannot.
bool StoreKeyringPassword(const ImapAddress& address, const std::string& password,
                          std::string* error);

// Overwrites a password's bytes before its memory is given back.
void WipePassword(std::string* password);
