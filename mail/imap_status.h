// What a STATUS command tells of an IMAP mailbox, and how it is compared with the last look. New
// mail is an unseen message that was not unseen at the last look; the notice ends when the
// mailbox holds no unseen message. The counts alone tell that: a new message raises UIDNEXT, a
// message marked unseen again raises the unseen count, and a mailbox made anew changes
// UIDVALIDITY, which makes every unseen message in it new.
#pragma once

#include <string_view>

#include "mail/mail_news.h"

struct ImapStatus {
  ULONG uidValidity = 0;
  ULONG uidNext = 0;
  ULONG unseen = 0;
  bool operator==(const ImapStatus&) const = default;
};

// Reads the untagged "* STATUS <mailbox> (UIDVALIDITY n UIDNEXT n UNSEEN n)" line among a
// server's answer lines, the items in any order. False unless all three are there.
bool ParseImapStatus(std::string_view answer, ImapStatus* status);

// What the watcher keeps of the last status for exact answers; like a Maildir's memory, it counts
// only while the seen values are still the ones it was made with, so that after a restart, or a
// detach that lowered them, the seen values alone decide (see mail_news.h).
struct ImapMemory {
  ImapStatus status;
  SeenValues madeWith;
  bool known = false;
};

// The seen values that stand for a status (see mail_news.h).
SeenValues ImapSeenValues(const ImapStatus& status);

// Compares a status with what was seen, and updates the seen values and the memory to it.
// Without a memory that counts, only a new message (or a mailbox made anew) since the seen
// values reads as new mail.
MailNews CompareImap(const ImapStatus& status, SeenValues* seen, ImapMemory* memory);
