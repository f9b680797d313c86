// The watcher of an IMAP mailbox: a thread of its own that asks the server for the mailbox's
// STATUS on a schedule, over one session kept from look to look, so that the minute tick only reads
// the latest answer and never waits for the network. A server that fails is asked again after a
// pause that doubles up to 15 minutes; each new reason is said once on standard error, and every
// failure is traced under "mail".
//
// Threads: the watcher's thread alone talks to the server and the keyring; Latest and LookNow
// may be called from any thread and wait only for a short lock. Destroying the watcher stops its
// thread at once: a session in progress ends at its next progress callback, a pause is cut short,
// and a keyring lookup is cancelled.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "mail/imap_session.h"
#include "mail/mail_keyring.h"

struct ImapLook {
  bool known = false;   // a STATUS has been answered since the watcher started
  ImapStatus status;    // the latest answer; kept while the server fails
  ULONG answers = 0;    // STATUS answers so far
  ULONG failures = 0;   // failed sessions so far
  std::string problem;  // why the latest session failed; empty once the server answers
};

struct ImapSchedule {
  std::chrono::seconds interval{60};
  std::chrono::seconds firstRetry{30};
  std::chrono::seconds longestRetry{15 * 60};
};

class ImapWatcher {
 public:
  explicit ImapWatcher(ImapAddress address, ImapSchedule schedule = {});
  ~ImapWatcher();
  ImapWatcher(const ImapWatcher&) = delete;
  ImapWatcher& operator=(const ImapWatcher&) = delete;

  const ImapAddress& Address() const { return address_; }
  ImapLook Latest() const;
  // Ends the current wait: the next session starts now.
  void LookNow();

 private:
  void Run();
  bool FindLogin(ImapLogin* login, std::string* why);
  // Waits for `pause`, LookNow or the stop; false on the stop.
  bool Wait(std::chrono::seconds pause);
  void Record(ImapOutcome outcome, const ImapStatus& status, const std::string& why);

  const ImapAddress address_;
  const ImapSchedule schedule_;
  std::atomic<bool> stop_{false};
  KeyringLookup keyring_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  bool lookNow_ = false;
  ImapLook latest_;
  std::string reported_;  // the reason last said on standard error
  std::thread thread_;
};
