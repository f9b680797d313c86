// The mail watcher's module-wide state.
#include "mail/mail.h"
#include "mail/mail_notice.h"

// Holds the notice flags, the start delay and the lock that the mail watcher shares, and puts them
// back for a test.
std::atomic<ULONG> MailNoticeActive{0};
std::atomic<ULONG> MailStartDelay{0};
std::atomic<ULONG> NoticeDismissed{0};
std::mutex MailNoticeLock;

void ResetMailForTest() {
  {
    // The inner block frees this non-recursive lock before ForgetMailLooks takes it again.
    std::lock_guard lock(MailNoticeLock);
    if (MailNoticeActive.load()) StopMailNotice();
  }
  ForgetMailLooks();
  StopFollowingMailbox();
  NoticeDismissed.store(0);
  MailStartDelay.store(0);
}
