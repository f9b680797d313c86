// What one look at a Maildir folder or an IMAP mailbox tells the watcher, and what it keeps of
// it in the settings' two seen values, so that a notice that was never dismissed comes back after
// a restart exactly as it does for a mailbox file.
//
// The seen values keep their meaning for a file (last-write time and size). For the other kinds:
//
//   kind      mailSeenTime (32 bits)                   mailSeenSize (64 bits)
//   Maildir   a digest of the message names in new/    the number of messages in new/
//   IMAP      UIDVALIDITY                              UIDNEXT, as a signed 32-bit value
//
// Both fit the settings file's 32-bit fields whole, so that they mean the same after a restart.
// Both read as "nothing seen" when 0. The detach's lowering of both by one changes the digest or
// the UIDVALIDITY, which reads as a mailbox whose every waiting message is new: the notice comes
// back at the next look when mail still waits, and stays away when none does. A notice that was
// dismissed stays away after a restart until a message arrives.
#pragma once

#include "os2def.h"

struct SeenValues {
  LONG time = 0;
  LLONG size = 0;
  bool operator==(const SeenValues&) const = default;
};

enum class MailNews {
  Unchanged,  // no notice starts or ends
  NewMail,    // a message waits that was not waiting at the last look: a notice starts
  NoneWaits,  // no message waits any more: a showing notice ends
};
