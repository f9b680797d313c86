// The Maildir look and its comparison with the last one.
#include "mail/maildir_look.h"

#include <algorithm>
#include <string_view>

#include "kernel/doscalls.h"

namespace {

// FNV-1a: stable across runs and builds, which the digest in the settings file needs.
ULLONG NameHash(std::string_view name) {
  ULLONG hash = 0xcbf29ce484222325ULL;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

MaildirLook LookAtMaildir(const std::string& folder) {
  MaildirLook look;
  std::string newFolder = folder;
  while (!newFolder.empty() && (newFolder.back() == '\\' || newFolder.back() == '/')) {
    newFolder.pop_back();
  }
  newFolder += "\\new";
  std::vector<std::string> names;
  if (pmhost::ListFolder(newFolder.c_str(), &names) != NO_ERROR) return look;
  look.found = true;
  for (const std::string& name : names) {
    if (name.empty() || name.front() == '.') continue;
    look.messages.push_back(NameHash(std::string_view(name).substr(0, name.find(':'))));
  }
  std::sort(look.messages.begin(), look.messages.end());
  return look;
}

SeenValues MaildirSeenValues(const MaildirLook& look) {
  if (look.messages.empty()) return {};
  // A sum does not depend on the order of the names; a digest of 0 would read as "nothing seen".
  ULLONG sum = 0;
  for (const ULLONG hash : look.messages) sum += hash;
  const ULONG digest = static_cast<ULONG>(sum ^ (sum >> 32));
  return {static_cast<LONG>(digest == 0 ? 1 : digest), static_cast<LLONG>(look.messages.size())};
}

MailNews CompareMaildir(const MaildirLook& look, SeenValues* seen, MaildirMemory* memory) {
  const SeenValues now = MaildirSeenValues(look);
  MailNews news = MailNews::Unchanged;
  if (look.messages.empty()) {
    news = MailNews::NoneWaits;
  } else if (memory->known && memory->madeWith == *seen) {
    const bool arrived = !std::includes(memory->messages.begin(), memory->messages.end(),
                                        look.messages.begin(), look.messages.end());
    if (arrived) news = MailNews::NewMail;
  } else if (now != *seen) {
    news = MailNews::NewMail;
  }
  *seen = now;
  memory->messages = look.messages;
  memory->madeWith = now;
  memory->known = true;
  return news;
}
