// The frame-by-frame reading of the mail animation's frame records: each step applies the next
// frame to the picture, follows the loop, and knows when the animation has ended. The player
// holds its own work areas (the expanded mask and changed bytes), kept from frame to frame; the
// animation thread keeps one on its stack, tests step one by hand.
#pragma once

#include "kernel/byte_reader.h"
#include "mail/animation_format.h"
#include "os2def.h"

class MailAnimationPlayer {
 public:
  // `records` holds `size` bytes: the frame records of frames 1 to frameCount - 1.
  MailAnimationPlayer(const BYTE* records, ULONG size, LONG frameCount);

  // Applies the next frame to `picture` (CLOCK_PIXELS_SIZE bytes) and answers true: that frame
  // is to be shown. Answers false, with the picture untouched, once the animation has ended: by
  // itself, after the last frame of a loop whose time is over, or at a damaged record.
  bool ApplyNextFrame(BYTE* picture);

  // The frame that the last ApplyNextFrame applied (1 to frameCount - 1).
  LONG LastFrame() const { return shownFrame_; }

 private:
  // The block that follows a mask or data word at position_, expanded into `area`; false when
  // it would run past the records or past the area.
  bool ReadBlock(USHORT lengthWord, ULONG plainLength, BYTE* area, ULONG areaSize);
  bool ReadWord(USHORT* word);
  // Whether the loop time is over at a LOOP_CHECK frame.
  bool LoopTimeOver() const;

  pmhost::ByteReader records_;
  LONG frameCount_;
  ULONG position_ = 0;
  LONG frame_ = 1;
  LONG shownFrame_ = 0;
  bool ended_ = false;

  bool loopRecorded_ = false;
  ULONG loopPosition_ = 0;
  LONG loopFrame_ = 0;
  ULONG loopStartMs_ = 0;
  // The loop time in minutes as it stood when the loop began; 0: without end then.
  LONG loopMinutes_ = 0;

  BYTE mask_[CHANGE_MASK_SIZE] = {};
  BYTE changes_[CLOCK_PIXELS_SIZE] = {};
};
