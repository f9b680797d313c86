// The mail watcher: the once-a-minute look at the mailbox file, the mail notice that plays an
// animation in the clock window while new mail waits, the clock window's clicks on it, and the
// start of the mail reader.
//
// Threads: LookAtMailFile and CheckMailFile (and the start and stop of a notice that it decides
// on) run on the update thread; the click rules run on the clock window's thread; the detach step
// runs on the thread that destroys the panel window while the update thread is paused (or, stuck
// in a file system that does not answer, kept from changing anything).
// MailNoticeLock makes the start and the stop of a notice, and the test of MailNoticeActive that
// decides on them, one step, so that a click and a minute's check that coincide stop a notice once.
// The animation thread never takes it: a stopper holds it while it waits for that thread to end.
// Lock order: MailNoticeLock, then the animation's own mutex; the settings' text lock is never held
// with either.
#pragma once

#include <atomic>

#include "os2def.h"

// A mail notice is showing in the clock window (its animation may have ended by itself).
extern std::atomic<ULONG> MailNoticeActive;

// Milliseconds since system start before which the mailbox is not looked at; 0 once that time
// has passed. The first attach (panel/lifecycle.cpp) sets it from the loaded settings before the
// update thread starts; after that only the minute's check on the update thread writes it, to 0.
// Relaxed: nothing else is published with it.
extern std::atomic<ULONG> MailStartDelay;

// Plugs the mail watcher into the clock: its minute's check, its hold on the clock window while
// a notice shows, and the click rules below.
void LinkMailToClock();

// Run at every new minute of the wall clock, on the update thread: compares the look that
// LookAtMailFile took beforehand, or takes one now when none was taken.
void CheckMailFile();
// The minute's look at the mailbox (its file status), which may wait as long as its file system
// does. Taken ahead by a thread that must not wait so while it holds what others wait for.
void LookAtMailFile();
// The rules of the clock window's single and double click.
void MailClockClicked();
void MailClockDoubleClicked();
// The panel window is going away: a showing notice ends, and the seen values are lowered by one
// so that the next look at the unchanged mailbox starts the notice again.
void EndMailNoticeForDetach();
// Starts the mail reader program in its own directory.
void StartMailReader();

// Back to the state of a freshly loaded library; ends a notice that is showing (tests only).
void ResetMailForTest();
