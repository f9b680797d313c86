// The IMAP watcher's thread: look up the login, ask STATUS, publish the answer, wait.
#include "mail/imap_watcher.h"

#include <algorithm>
#include <cstdio>

#include "mail/netrc_file.h"
#include "trace.h"

// Repeats one cycle on its own thread and leaves the result as a snapshot that other threads copy
// out. Run gets a login, hands it to the session, passes the outcome to Record and sleeps in Wait;
// Latest returns what Record stored. lock_ guards latest_, reported_ and lookNow_, while stop_ is
// atomic because it is also read without the lock. thread_ is declared last in the class, so the
// other members are built before Run can touch them.
ImapWatcher::ImapWatcher(ImapAddress address, ImapSchedule schedule)
    : address_(std::move(address)), schedule_(schedule), thread_([this] { Run(); }) {}

ImapWatcher::~ImapWatcher() {
  {
    // Set under the lock, so that the store cannot fall between Wait's test of stop_ and its going
    // to sleep, where the notification would be lost and the join would last the whole pause.
    std::lock_guard guard(lock_);
    stop_.store(true, std::memory_order_relaxed);
  }
  // Comes before the join, which would otherwise wait for a lookup still blocked in the keyring.
  keyring_.Cancel();
  wake_.notify_all();
  thread_.join();
}

ImapLook ImapWatcher::Latest() const {
  std::lock_guard guard(lock_);
  return latest_;
}

void ImapWatcher::LookNow() {
  {
    std::lock_guard guard(lock_);
    lookNow_ = true;
  }
  wake_.notify_all();
}

bool ImapWatcher::Wait(std::chrono::seconds pause) {
  std::unique_lock guard(lock_);
  // A LookNow made during a session leaves lookNow_ set, so this returns at once; several such
  // calls collapse into one look.
  wake_.wait_for(guard, pause,
                 [this] { return lookNow_ || stop_.load(std::memory_order_relaxed); });
  lookNow_ = false;
  return !stop_.load(std::memory_order_relaxed);
}

bool ImapWatcher::FindLogin(ImapLogin* login, std::string* why) {
  std::string keyringWhy;
  switch (keyring_.Find(address_, &login->password, &keyringWhy)) {
    case KeyringAnswer::Found:
      return true;
    case KeyringAnswer::NotFound:
      keyringWhy = "none in the keyring";
      break;
    case KeyringAnswer::Unavailable:
      keyringWhy = "no keyring (" + keyringWhy + ")";
      break;
  }
  const std::string netrc = NetrcPath();
  std::string netrcWhy;
  switch (CheckNetrcFile(netrc, &netrcWhy)) {
    case NetrcState::Usable:
      login->netrcFile = netrc;
      return true;
    // An existing but refused file gives its own reason, instead of the advice to store a
    // password.
    case NetrcState::Refused:
      *why = address_.user + "@" + address_.host + ": no password: " + keyringWhy + ", and " +
             netrcWhy;
      return false;
    case NetrcState::Absent:
      break;
  }
  *why = address_.user + "@" + address_.host + ": no password: " + keyringWhy +
         " and no netrc file" + (netrc.empty() ? "" : " " + netrc) +
         "; store one with lumaris-setup --mail-password";
  return false;
}

void ImapWatcher::Record(ImapOutcome outcome, const ImapStatus& status, const std::string& why) {
  bool say = false;
  {
    std::lock_guard guard(lock_);
    if (outcome == ImapOutcome::Answered) {
      latest_.known = true;
      latest_.status = status;
      ++latest_.answers;
      latest_.problem.clear();
      reported_.clear();
    } else {
      ++latest_.failures;
      latest_.problem = why;
      // An answer clears reported_, so a failure that returns after a recovery is said again.
      say = why != reported_;
      reported_ = why;
    }
  }
  if (outcome == ImapOutcome::Answered) {
    pmhost::Trace("mail", "%s: UIDVALIDITY %u UIDNEXT %u UNSEEN %u", address_.host.c_str(),
                  status.uidValidity, status.uidNext, status.unseen);
  } else {
    pmhost::Trace("mail", "%s", why.c_str());
    if (say) std::fprintf(stderr, "wplumars: mail: %s\n", why.c_str());
  }
}

void ImapWatcher::Run() {
  // Lives on this thread: the connection and the certificate store stay from one look to the
  // next, and end with the watcher.
  ImapSession session(stop_);
  ImapLogin login;
  bool haveLogin = false;
  std::chrono::seconds retry = schedule_.firstRetry;
  while (!stop_.load(std::memory_order_relaxed)) {
    std::string why;
    ImapStatus status;
    ImapOutcome outcome = ImapOutcome::Failed;
    if (!haveLogin) haveLogin = FindLogin(&login, &why);
    // A cancelled lookup comes back like a failed one; leaving here keeps it from being recorded
    // as a problem.
    if (stop_.load(std::memory_order_relaxed)) break;
    if (haveLogin) outcome = session.Ask(address_, login, &status, &why);
    if (outcome == ImapOutcome::Stopped) break;
    Record(outcome, status, why);

    std::chrono::seconds pause = schedule_.interval;
    if (outcome == ImapOutcome::Failed) {
      pause = retry;
      // With the default schedule the pauses run 30, 60, 120, 240, 480 and then 900 seconds, as
      // 960 is capped.
      retry = std::min(retry * 2, schedule_.longestRetry);
      // The user may have stored the password, or changed it, since.
      WipePassword(&login.password);
      login.netrcFile.clear();
      haveLogin = false;
      pmhost::Trace("mail", "%s: next try in %lld s", address_.host.c_str(),
                    static_cast<long long>(pause.count()));
    } else {
      retry = schedule_.firstRetry;
    }
    if (!Wait(pause)) break;
  }
  WipePassword(&login.password);
}
