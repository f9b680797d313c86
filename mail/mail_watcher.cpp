// The once-a-minute look at the watched mailbox file: one file-status query, never an open. A
// new last-write time with a larger size means new mail and starts a notice; a smaller size, or
// a file that has gone, means the mail was taken away and ends it.
#include <string>

#include "kernel/doscalls.h"
#include "mail/mail.h"
#include "mail/mail_notice.h"
#include "render/render.h"
#include "settings/settings.h"
#include "trace.h"

namespace {

// The file to watch, copied whole under the lock that the eMail page takes to replace it.
std::string WatchedFile() {
  std::lock_guard lock(SettingsTextLock);
  return Settings.mailFile;
}

// The delay runs from the start of the system, once per load of the settings.
bool StartDelayRunning() {
  const ULONG delay = MailStartDelay.load(std::memory_order_relaxed);
  if (delay == 0) return false;
  ULONG msSinceBoot = 0;
  DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &msSinceBoot, sizeof msSinceBoot);
  if (msSinceBoot <= delay) return true;
  MailStartDelay.store(0, std::memory_order_relaxed);
  return false;
}

// Called with MailNoticeLock held.
void Compare(bool found, const FILESTATUS3L& status) {
  PanelSettings& s = Settings;
  if (!found) {
    s.mailSeenTime.store(0, std::memory_order_relaxed);
    s.mailSeenSize.store(0, std::memory_order_relaxed);
    if (MailNoticeActive.load(std::memory_order_relaxed)) StopMailNotice();
    return;
  }
  const LONG time = static_cast<LONG>(static_cast<ULONG>(status.lastWriteTime));
  if (time == s.mailSeenTime.load(std::memory_order_relaxed)) return;
  s.mailSeenTime.store(time, std::memory_order_relaxed);

  const LLONG size = static_cast<LLONG>(status.cbFile);
  const LLONG seenSize = s.mailSeenSize.load(std::memory_order_relaxed);
  if (size > seenSize) {
    s.mailSeenSize.store(size, std::memory_order_relaxed);
    if (!MailNoticeActive.load(std::memory_order_relaxed)) StartMailNotice();
  } else if (size < seenSize) {
    s.mailSeenSize.store(size, std::memory_order_relaxed);
    if (MailNoticeActive.load(std::memory_order_relaxed)) StopMailNotice();
  }
}

}  // namespace

void LinkMailToClock() {
  // Acquired: the clock reads the picture that the notice's end left (see StopMailNotice).
  ClockMail.noticeShowing = [] { return MailNoticeActive.load(std::memory_order_acquire) != 0; };
  ClockMail.clicked = MailClockClicked;
  ClockMail.doubleClicked = MailClockDoubleClicked;
}

MailLook LookAtMailFile() {
  MailLook look;
  look.skipped =
      !(Settings.flags.load(std::memory_order_relaxed) & WATCH_MAIL) || StartDelayRunning();
  if (look.skipped) return look;
  const std::string file = WatchedFile();
  look.found =
      DosQueryPathInfo(file.c_str(), FIL_STANDARDL, &look.status, sizeof look.status) == NO_ERROR;
  return look;
}

void CheckMailFile() {
  CheckMailLook(LookAtMailFile());
}

void CheckMailLook(const MailLook& look) {
  if (look.skipped) return;
  bool showing;
  {
    std::lock_guard lock(MailNoticeLock);
    Compare(look.found, look.status);
    showing = MailNoticeActive.load(std::memory_order_relaxed) != 0;
  }
  pmhost::Trace("mail", "looked at the mailbox: %s",
                !look.found ? "not there" : (showing ? "the notice shows" : "no notice"));
}

void MailClockClicked() {
  std::lock_guard lock(MailNoticeLock);
  const bool active = MailNoticeActive.load(std::memory_order_relaxed) != 0;
  if (active) StopMailNotice();
  NoticeDismissed.store(active ? 1 : 0, std::memory_order_relaxed);
}

void MailClockDoubleClicked() {
  // The platform sends a single click first: a double click on a notice has just ended it.
  const bool startReader = (Settings.flags.load(std::memory_order_relaxed) & START_READER) != 0;
  if (startReader && NoticeDismissed.load(std::memory_order_relaxed) == 1) {
    StartMailReader();
  } else {
    NoticeDismissed.store(0, std::memory_order_relaxed);
  }
}

void EndMailNoticeForDetach() {
  std::lock_guard lock(MailNoticeLock);
  if (!MailNoticeActive.load(std::memory_order_relaxed)) return;
  StopMailNotice();
  // Both differ from the unchanged file now, and it looks one byte larger: the notice comes
  // back at the next look. Atomic arithmetic wraps, so a time of 0 becomes -1.
  Settings.mailSeenTime.fetch_sub(1, std::memory_order_relaxed);
  Settings.mailSeenSize.fetch_sub(1, std::memory_order_relaxed);
}
