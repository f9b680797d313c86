// The once-a-minute look at the watched mailbox. A file gets one file-status query, never an
// open: a new last-write time with a larger size means new mail and starts a notice; a smaller
// size, or a file that has gone, means the mail was taken away and ends it. A Maildir folder's
// new/ is listed, and an IMAP mailbox's latest STATUS is read from its watcher; what they mean
// is told in mail/mail_news.h.
#include <cstdio>
#include <string>

#include "kernel/doscalls.h"
#include "mail/mail.h"
#include "mail/mail_notice.h"
#include "mail/mailbox_follow.h"
#include "render/render.h"
#include "settings/settings.h"
#include "trace.h"

namespace {

// What the check keeps of the last looks beyond the seen values; under MailNoticeLock.
struct LookMemory {
  MaildirMemory maildir;
  ImapMemory imap;
  std::string said;  // the problem last said on standard error
};
LookMemory Memory;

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

// Called with MailNoticeLock held, as are the ones below.
void NotThere() {
  Settings.mailSeenTime.store(0, std::memory_order_relaxed);
  Settings.mailSeenSize.store(0, std::memory_order_relaxed);
  if (MailNoticeActive.load(std::memory_order_relaxed)) StopMailNotice();
}

void Compare(bool found, const FILESTATUS3L& status) {
  PanelSettings& s = Settings;
  if (!found) {
    NotThere();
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

// A Maildir folder's or an IMAP mailbox's news, with their seen values.
template <class CompareNews>
void CompareKind(CompareNews compare) {
  SeenValues seen{Settings.mailSeenTime.load(std::memory_order_relaxed),
                  Settings.mailSeenSize.load(std::memory_order_relaxed)};
  const MailNews news = compare(&seen);
  Settings.mailSeenTime.store(seen.time, std::memory_order_relaxed);
  Settings.mailSeenSize.store(seen.size, std::memory_order_relaxed);
  const bool active = MailNoticeActive.load(std::memory_order_relaxed) != 0;
  if (news == MailNews::NewMail && !active) StartMailNotice();
  if (news == MailNews::NoneWaits && active) StopMailNotice();
}

void CompareLook(const MailLook& look) {
  if (look.waiting) return;
  if (!look.found && look.kind != MailboxKind::File) {
    NotThere();
    return;
  }
  switch (look.kind) {
    case MailboxKind::File:
      Compare(look.found, look.status);
      break;
    case MailboxKind::Maildir:
      CompareKind(
          [&](SeenValues* seen) { return CompareMaildir(look.maildir, seen, &Memory.maildir); });
      break;
    case MailboxKind::Imap:
      CompareKind([&](SeenValues* seen) { return CompareImap(look.imap, seen, &Memory.imap); });
      break;
  }
}

// A problem is said once, until the field names a mailbox again: true when it is to be said now.
bool ProblemIsNew(const std::string& problem) {
  if (problem == Memory.said) return false;
  Memory.said = problem;
  return !problem.empty();
}

void LookAtPath(const std::string& path, MailLook* look) {
  look->found =
      DosQueryPathInfo(path.c_str(), FIL_STANDARDL, &look->status, sizeof look->status) == NO_ERROR;
  // Only a folder may be a Maildir: a file's look stays the one query it always was.
  if (!look->found || !(look->status.attrFile & FILE_DIRECTORY)) return;
  MailboxSource source;
  std::string error;
  if (!ClassifyMailbox(path, &source, &error) || source.kind != MailboxKind::Maildir) return;
  look->kind = MailboxKind::Maildir;
  look->maildir = LookAtMaildir(path);
  look->found = look->maildir.found;
}

void LookAtImap(const std::string& text, MailLook* look) {
  look->kind = MailboxKind::Imap;
  ImapAddress address;
  if (!ParseImapAddress(text, &address, &look->problem)) return;
  ImapLook latest;
  look->found = LatestImapLook(address, &latest) && latest.known && latest.problem.empty();
  look->waiting = !look->found;
  look->imap = latest.status;
}

}  // namespace

void ForgetMailLooks() {
  std::lock_guard lock(MailNoticeLock);
  Memory = {};
}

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
  if (LooksLikeImapAddress(file)) {
    LookAtImap(file, &look);
  } else {
    LookAtPath(file, &look);
  }
  return look;
}

void CheckMailFile() {
  CheckMailLook(LookAtMailFile());
}

void CheckMailLook(const MailLook& look) {
  if (look.skipped) return;
  bool showing;
  bool say;
  {
    std::lock_guard lock(MailNoticeLock);
    say = ProblemIsNew(look.problem);
    CompareLook(look);
    showing = MailNoticeActive.load(std::memory_order_relaxed) != 0;
  }
  if (say) {
    std::fprintf(stderr, "wplumars: mail: %s\n", look.problem.c_str());
    pmhost::Trace("mail", "%s", look.problem.c_str());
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
