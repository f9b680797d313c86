// The IMAP watcher that the mailbox field asks for: started, replaced and stopped on the shell
// thread, read by the minute's look on the update thread. The watcher lives in the IMAP module,
// loaded the first time one is asked for; a module that cannot be loaded leaves the mailbox
// without a watcher, which the minute's look takes for a server not yet answered.
#include "mail/mailbox_follow.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "mail/imap_module.h"
#include "mail/mail.h"
#include "mail/mailbox_address.h"
#include "settings/settings.h"
#include "trace.h"

namespace {

// A watcher made by the module, stopped (its thread joined) when this goes.
class FollowedWatcher {
 public:
  FollowedWatcher(const ImapModule* calls, const ImapAddress& address)
      : calls_(calls), address_(address), watcher_(calls->start(address)) {}
  ~FollowedWatcher() { calls_->stop(watcher_); }
  FollowedWatcher(const FollowedWatcher&) = delete;
  FollowedWatcher& operator=(const FollowedWatcher&) = delete;

  const ImapAddress& Address() const { return address_; }
  ImapLook Latest() const { return calls_->latest(watcher_); }
  void LookNow() { calls_->lookNow(watcher_); }

 private:
  const ImapModule* const calls_;
  const ImapAddress address_;
  ImapWatcher* const watcher_;
};

// Guards Watcher. A watcher is destroyed (which joins its thread) only after it has been taken
// out under the lock, so that a look never waits for a stop.
std::mutex WatcherLock;
std::unique_ptr<FollowedWatcher> Watcher;
// Whether the module's failure to load has been said; on the shell thread.
bool LoadFailureSaid = false;

// Takes the current watcher out and stops it.
void StopWatcher() {
  std::unique_ptr<FollowedWatcher> old;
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
  std::string why;
  const ImapModule* calls = LoadImapModule(&why);
  if (calls == nullptr) {
    pmhost::Trace("mail", "cannot watch %s: %s", text.c_str(), why.c_str());
    if (!LoadFailureSaid) std::fprintf(stderr, "wplumars: mail: %s\n", why.c_str());
    LoadFailureSaid = true;
    return;
  }
  pmhost::Trace("mail", "watching %s", text.c_str());
  auto watcher = std::make_unique<FollowedWatcher>(calls, address);
  std::lock_guard lock(WatcherLock);
  Watcher = std::move(watcher);
}

void StopFollowingMailbox() {
  StopWatcher();
}
