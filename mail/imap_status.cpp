// The STATUS answer and its comparison with the last look.
#include "mail/imap_status.h"

#include <cctype>
#include <charconv>
#include <string>

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

// The parenthesised list of "NAME number" pairs at the end of a STATUS line. The mailbox name
// before it may itself hold parentheses when quoted, so the list is the last '(' on the line.
bool ParseItems(std::string_view line, ImapStatus* status) {
  const std::size_t open = line.rfind('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return false;
  }
  std::string_view items = line.substr(open + 1, close - open - 1);
  int found = 0;
  ImapStatus s;
  while (!items.empty()) {
    const std::size_t nameEnd = items.find(' ');
    if (nameEnd == std::string_view::npos) return false;
    const std::string_view name = items.substr(0, nameEnd);
    items.remove_prefix(nameEnd + 1);
    const std::size_t valueEnd = std::min(items.find(' '), items.size());
    ULONG value = 0;
    const auto [end, ec] = std::from_chars(items.data(), items.data() + valueEnd, value);
    if (ec != std::errc() || end != items.data() + valueEnd) return false;
    items.remove_prefix(std::min(valueEnd + 1, items.size()));
    if (EqualNoCase(name, "UIDVALIDITY")) {
      s.uidValidity = value;
      found |= 1;
    } else if (EqualNoCase(name, "UIDNEXT")) {
      s.uidNext = value;
      found |= 2;
    } else if (EqualNoCase(name, "UNSEEN")) {
      s.unseen = value;
      found |= 4;
    }
  }
  if (found != 7) return false;
  *status = s;
  return true;
}

}  // namespace

bool ParseImapStatus(std::string_view answer, ImapStatus* status) {
  while (!answer.empty()) {
    const std::size_t end = std::min(answer.find('\n'), answer.size());
    std::string_view line = answer.substr(0, end);
    answer.remove_prefix(std::min(end + 1, answer.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > 9 && EqualNoCase(line.substr(0, 9), "* STATUS ") &&
        ParseItems(line.substr(9), status)) {
      return true;
    }
  }
  return false;
}

SeenValues ImapSeenValues(const ImapStatus& status) {
  // UIDNEXT as a signed 32-bit value, which the settings file's 32-bit size field keeps whole.
  return {static_cast<LONG>(status.uidValidity),
          static_cast<LLONG>(static_cast<LONG>(status.uidNext))};
}

MailNews CompareImap(const ImapStatus& status, SeenValues* seen, ImapMemory* memory) {
  const SeenValues now = ImapSeenValues(status);
  MailNews news = MailNews::Unchanged;
  if (status.unseen == 0) {
    news = MailNews::NoneWaits;
  } else if (memory->known && memory->madeWith == *seen) {
    const ImapStatus& last = memory->status;
    if (status.uidValidity != last.uidValidity || status.uidNext > last.uidNext ||
        status.unseen > last.unseen) {
      news = MailNews::NewMail;
    }
  } else if (now != *seen) {
    news = MailNews::NewMail;
  }
  *seen = now;
  *memory = {status, now, true};
  return news;
}
