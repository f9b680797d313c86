// The IMAP watcher that the mailbox field asks for: started, replaced and stopped on the shell
// thread, read by the minute's look on the update thread.
#include "mail/mailbox_follow.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "mail/mail.h"
#include "mail/mailbox_address.h"
#include "settings/settings.h"
#include "trace.h"

namespace {

// Guards Watcher. A watcher is destroyed (which joins its thread) only after it has been taken
// out under the lock, so that a look never waits for a stop.
std::mutex WatcherLock;
std::unique_ptr<ImapWatcher> Watcher;

// Takes the current watcher out and stops it.
void StopWatcher() {
  std::unique_ptr<ImapWatcher> old;
  {
    std::lock_guard lock(WatcherLock);
    old = std::move(Watcher);
  }
  old.reset();
}

// The field's text, with a password that was typed into an IMAP address left out of the
// settings for good: passwords belong in the keyring or a netrc file.
std::string FieldWithoutPassword() {
  std::string text;
  std::string cleaned;
  {
    std::lock_guard lock(SettingsTextLock);
    text = Settings.mailFile;
    cleaned = TextWithoutPassword(text);
    if (cleaned != text) {
      std::snprintf(Settings.mailFile, sizeof Settings.mailFile, "%s", cleaned.c_str());
    }
  }
  if (cleaned != text) {
    std::fprintf(stderr,
                 "wplumars: mail: the mailbox \"%s\" held a password, which was left out of the "
                 "settings; passwords are kept in the keyring (lumaris-setup --mail-password) or "
                 "in a netrc file\n",
                 cleaned.c_str());
    pmhost::Trace("mail", "a password was left out of the mailbox field");
  }
  return cleaned;
}

}  // namespace

bool LatestImapLook(const ImapAddress& address, ImapLook* look) {
  std::lock_guard lock(WatcherLock);
  if (!Watcher || !(Watcher->Address() == address)) return false;
  *look = Watcher->Latest();
  return true;
}

bool AskImapNow() {
  std::lock_guard lock(WatcherLock);
  if (!Watcher) return false;
  Watcher->LookNow();
  return true;
}

void FollowMailboxSettings() {
  const std::string text = FieldWithoutPassword();
  ImapAddress address;
  std::string error;
  const bool watching = (Settings.flags.load(std::memory_order_relaxed) & WATCH_MAIL) != 0;
  // A malformed address is said by the minute's look, which treats it as a mailbox not there.
  const bool wanted =
      watching && LooksLikeImapAddress(text) && ParseImapAddress(text, &address, &error);
  {
    std::lock_guard lock(WatcherLock);
    if (wanted && Watcher && Watcher->Address() == address) return;
  }
  StopWatcher();
  if (!wanted) return;
  pmhost::Trace("mail", "watching %s", text.c_str());
  auto watcher = std::make_unique<ImapWatcher>(address);
  std::lock_guard lock(WatcherLock);
  Watcher = std::move(watcher);
}

void StopFollowingMailbox() {
  StopWatcher();
}
