// The start and the stop of a mail notice.
#include "mail/mail_notice.h"

#include "mail/mail.h"
#include "mail/mail_animation.h"
#include "render/render.h"

void StartMailNotice() {
  // A missing or damaged animation still makes a notice: the clock stops being drawn and the
  // clock window keeps its picture until the notice ends.
  StartMailAnimation();
  MailNoticeActive.store(1, std::memory_order_relaxed);
}

void StopMailNotice() {
  StopMailAnimation();
  ClearClockPicture();
  // Released, so that the update thread, which draws the clock from the picture as soon as it
  // sees the notice gone, sees the background written here too.
  RepaintAllPending.store(1, std::memory_order_release);
  MailNoticeActive.store(0, std::memory_order_release);
}
