// Inside the mail watcher: the lock that makes the start and the stop of a notice one step with
// the test that decides on them, and the two operations it guards. NoticeDismissed is written
// and read by the click rules alone, on the clock window's thread (a relaxed atomic, so that a
// test's reset from another thread is well defined).
#pragma once

#include <atomic>
#include <mutex>

#include "os2def.h"

extern std::mutex MailNoticeLock;
// The last single click on the clock window ended a notice.
extern std::atomic<ULONG> NoticeDismissed;

// Both are called with MailNoticeLock held. StartMailNotice loads the animation and starts its
// thread, which owns the clock picture from then on; StopMailNotice ends that thread, gives the
// clock its background back and asks for a full redraw.
void StartMailNotice();
void StopMailNotice();

// Forgets what the minute's check keeps of the last Maildir and IMAP looks, and the problem it
// said last (tests only, through ResetMailForTest). Takes MailNoticeLock.
void ForgetMailLooks();
