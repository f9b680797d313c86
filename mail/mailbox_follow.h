// Inside the mail watcher: the one IMAP watcher that follows the eMail page's mailbox field, and
// the minute's look's way to its latest answer (the public half is in mail/mail.h).
#pragma once

#include "mail/imap_watcher.h"

// The latest answer of the watcher of `address`; false when none watches that mailbox (none
// has been started for it yet, or it was stopped). Waits only for a short lock.
bool LatestImapLook(const ImapAddress& address, ImapLook* look);

// Ends the running watcher's wait, so that its next session starts now; false when none runs
// (tests, which take the minutes' steps themselves).
bool AskImapNow();
