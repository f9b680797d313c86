// The mail notice's animation: its file beside the class library, and the thread that plays it
// into the clock window. A notice (mail/mail_notice.h) starts and stops it, under the notice's
// lock. While it runs, the thread alone reads the frame records and changes the picture they
// apply to; it shows each frame and puts the one it ends on into the clock picture. The
// animation's own mutex guards only the requests to stop, the running flag and the count of
// frames shown.
#pragma once

#include <string>

#include "os2def.h"

// The animation file beside the class library (settings/library_files.h); empty when there is
// no library path.
std::string MailAnimationFilePath();

// Loads the file and starts the thread that plays it. Leaves the clock's picture alone and
// starts nothing when the file is missing, short, cannot be read whole, or is refused (not a
// regular file, or far larger than an animation: said on standard error).
void StartMailAnimation();
// Asks the thread to stop, waits until it has ended, and releases the frame records. The
// thread stops before its next frame or during its pause, holding no lock.
void StopMailAnimation();

// Shows a frame's picture (CLOCK_PIXELS_SIZE bytes) in the clock window at once. Made for the
// animation thread: it never waits for the window's own thread.
void ShowMailAnimationFrame(const BYTE* picture);

// Test hooks: frames shown since the last start; waits (without a time limit) until that many
// frames were shown or the thread has ended, and answers the count then.
ULONG MailAnimationFramesShown();
ULONG WaitForMailAnimationFrames(ULONG count);
// Whether the animation thread is running now.
bool MailAnimationPlaying();
