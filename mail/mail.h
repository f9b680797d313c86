// The mail watcher: the once-a-minute look at the mailbox (a file, a Maildir folder or a mailbox
// on an IMAP server), the mail notice that plays an animation in the clock window while new mail
// waits, the clock window's clicks on it, and the start of the mail reader.
//
// Threads: the update loop takes the minute's look (LookAtMailFile) on the update thread, holding
// nothing, keeps it, and hands it to CheckMailLook in its publishing stretch; the check (and the
// start and stop of a notice that it decides on) runs there too. The click rules run on the clock
// window's thread; the detach step runs on the thread that destroys the panel window while the
// update thread is paused (or, stuck in a file system that does not answer, kept from changing
// anything).
// MailNoticeLock makes the start and the stop of a notice, and the test of MailNoticeActive that
// decides on them, one step, so that a click and a minute's check that coincide stop a notice once.
// The animation thread never takes it: a stopper holds it while it waits for that thread to end.
// Lock order: MailNoticeLock, then the animation's own mutex; the settings' text lock is never held
// with either.
// MailNoticeActive is written under MailNoticeLock and read without it: its release store at a
// notice's end hands the cleared clock picture to the update thread, which reads it acquired
// (ClockMail.noticeShowing) before it draws the clock from that picture again. While it is set,
// the clock picture belongs to the notice (mail/mail_notice.h).
// The settings' seen time and size of the mailbox are relaxed atomics: the watcher changes them
// only under MailNoticeLock (the minute's check, the detach step); the settings file's load and
// save read and write them while the update thread does not run. What they hold for a Maildir
// folder or an IMAP mailbox is told in mail/mail_news.h; the memories of the last Maildir and
// IMAP looks beside them are the check's own, also under MailNoticeLock.
// An IMAP mailbox is asked by one ImapWatcher (mail/imap_watcher.h), which the mail module owns and
// makes through the IMAP module (mail/imap_module.h), loaded only for it:
// the shell thread alone starts, replaces and stops it (FollowMailboxSettings at an attach and
// when the eMail page is taken, StopFollowingMailbox at the detach, after the update thread's
// pause), under the module's watcher lock; the minute's look reads its latest answer under that
// lock and never waits for the network. A watcher is stopped (its thread joined) outside that lock.
// Lock order: the watcher lock, then the watcher's own; neither is held with MailNoticeLock or
// the settings' text lock.
#pragma once

#include <atomic>
#include <string>

#include "kernel/doscalls.h"
#include "mail/imap_status.h"
#include "mail/mailbox_address.h"
#include "mail/maildir_look.h"
#include "os2def.h"

// A mail notice is showing in the clock window (its animation may have ended by itself).
extern std::atomic<ULONG> MailNoticeActive;

// Milliseconds since system start before which the mailbox is not looked at; 0 once that time
// has passed. The first attach (panel/lifecycle.cpp) sets it from the loaded settings before the
// update thread starts; after that only the minute's check on the update thread writes it, to 0.
// Relaxed: nothing else is published with it.
extern std::atomic<ULONG> MailStartDelay;

// Plugs the mail watcher into the clock: its hold on the clock window while a notice shows, and
// the click rules below.
void LinkMailToClock();

// One look at the mailbox: a plain value that its taker keeps until it compares it.
struct MailLook {
  bool skipped = false;  // not watching, or still within the start delay
  // The mailbox could be looked at: the file's status was read, the Maildir's new/ was listed,
  // the IMAP server answered the watcher's latest session.
  bool found = false;
  // IMAP only, when not found: the watcher has no answer yet or its server fails, which changes
  // nothing on the panel (the watcher says why). Any other look that finds nothing ends a notice.
  bool waiting = false;
  MailboxKind kind = MailboxKind::File;
  FILESTATUS3L status{};  // File
  MaildirLook maildir;    // Maildir: the names in new/
  ImapStatus imap;        // IMAP: the watcher's latest answer
  std::string problem;    // why the field names no mailbox (a malformed IMAP address)
};

// The minute's look at the mailbox (a file's status, a Maildir's new/ folder, the IMAP watcher's
// latest answer), which may wait as long as its file system does: taken by a thread that holds
// nothing that others wait for.
MailLook LookAtMailFile();
// Run at every new minute of the wall clock, on the update thread: compares a look with what
// was seen before, and starts or ends a notice.
void CheckMailLook(const MailLook& look);
// The minute's whole check in one step: takes a look now and compares it.
void CheckMailFile();
// The rules of the clock window's single and double click.
void MailClockClicked();
void MailClockDoubleClicked();
// The panel window is going away: a showing notice ends, and the seen values are lowered by one
// so that the next look at the unchanged mailbox starts the notice again.
void EndMailNoticeForDetach();
// Shell thread only. Starts, replaces or stops the IMAP watcher so that it follows the mailbox
// field and the watch flag: at an attach, and whenever the eMail page changes them. A password
// typed into an IMAP address is left out of the field for good.
void FollowMailboxSettings();
// Shell thread only, at the detach: stops the IMAP watcher; returns when its thread has ended.
void StopFollowingMailbox();
// Starts the mail reader program in its own directory.
void StartMailReader();

// Back to the state of a freshly loaded library; ends a notice that is showing and stops the
// IMAP watcher (tests only).
void ResetMailForTest();
