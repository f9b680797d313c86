// The minute's look at a Maildir folder: the names in new/, never a message's contents. New mail
// is a message in new/ that was not there at the last look; when new/ holds no message the mail
// program has read or moved it all and the notice ends.
//
// The watcher keeps the names of the last look in a MaildirMemory for exact answers; the memory
// counts only while the settings' seen values are still the ones it was made with, so that after
// a restart, or a detach that lowered them, the seen values alone decide (see mail_news.h).
#pragma once

#include <string>
#include <vector>

#include "mail/mail_news.h"

struct MaildirLook {
  bool found = false;            // new/ could be listed
  std::vector<ULLONG> messages;  // a hash of each message's unique name, sorted
};

// Lists the new/ folder of `folder` (an OS/2 or Linux path). Names that start with a dot are not
// messages; a message keeps its unique name (before the ':') when its flags change.
MaildirLook LookAtMaildir(const std::string& folder);

struct MaildirMemory {
  std::vector<ULLONG> messages;
  SeenValues madeWith;
  bool known = false;
};

// The seen values that stand for a look.
SeenValues MaildirSeenValues(const MaildirLook& look);

// Compares a look with what was seen, and updates both the seen values and the memory to it.
// Without a memory that counts, any change of the waiting messages reads as new mail: after a
// restart a notice may show for mail of which only some was read, but none is ever missed.
MailNews CompareMaildir(const MaildirLook& look, SeenValues* seen, MaildirMemory* memory);
