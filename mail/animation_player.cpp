// The mail animation's frames, one step at a time. Every bound is checked before the frame
// touches the picture: a damaged record ends the animation as if it had ended by itself.
#include "mail/animation_player.h"

#include <bit>
#include <cstring>

#include "kernel/byte_reader.h"
#include "kernel/doscalls.h"
#include "settings/settings.h"

namespace {

constexpr ULONG MASK_WORDS = CHANGE_MASK_SIZE / 4;
constexpr ULONG ALL_BYTES_CHANGE = 0xFFFFFFFF;

// Word j of a change mask (CHANGE_MASK_SIZE bytes).
ULONG MaskWord(const BYTE* mask, ULONG j) {
  ULONG word = 0;
  pmhost::ByteReader(mask, CHANGE_MASK_SIZE).Read(4 * j, &word);
  return word;
}

bool MaskHasBits(const BYTE* mask, ULONG wanted) {
  ULONG found = 0;
  for (ULONG j = 0; j < MASK_WORDS && found < wanted; ++j) {
    found += static_cast<ULONG>(std::popcount(MaskWord(mask, j)));
  }
  return found >= wanted;
}

ULONG MillisecondsSinceBoot() {
  ULONG ms = 0;
  DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
  return ms;
}

LONG LoopMinutesNow() {
  return Settings.mailLoopMinutes.load(std::memory_order_relaxed);
}

}  // namespace

MailAnimationPlayer::MailAnimationPlayer(const BYTE* records, ULONG size, LONG frameCount)
    : records_(records, size), frameCount_(frameCount) {}

bool MailAnimationPlayer::ReadWord(USHORT* word) {
  if (!records_.Read(position_, word)) return false;
  position_ += sizeof *word;
  return true;
}

bool MailAnimationPlayer::ReadBlock(USHORT lengthWord, ULONG plainLength, BYTE* area,
                                    ULONG areaSize) {
  const bool compressed = (lengthWord & BLOCK_COMPRESSED) != 0;
  const ULONG length = compressed ? (lengthWord & BLOCK_LENGTH_BITS) : plainLength;
  if (!records_.Has(position_, length)) return false;
  const BYTE* block = records_.At(position_);
  if (compressed) {
    if (ExpandRunLength(block, length, area, areaSize) < 0) return false;
  } else {
    if (length > areaSize) return false;
    std::memcpy(area, block, length);
  }
  position_ += length;
  return true;
}

bool MailAnimationPlayer::LoopTimeOver() const {
  // Counted from the loop's start rather than against a deadline, so that a millisecond
  // counter that wraps meanwhile does not end the loop early.
  const LONG minutes = loopMinutes_ != 0 ? loopMinutes_ : LoopMinutesNow();
  const ULLONG limit = minutes > 0 ? ULLONG(minutes) * MS_PER_MINUTE : 0;
  const ULONG elapsed = MillisecondsSinceBoot() - loopStartMs_;
  return elapsed > limit;
}

bool MailAnimationPlayer::ApplyNextFrame(BYTE* picture) {
  if (ended_ || frame_ >= frameCount_) {
    ended_ = true;
    return false;
  }
  const ULONG recordStart = position_;
  USHORT frameWord = 0;
  if (!ReadWord(&frameWord)) {
    ended_ = true;
    return false;
  }

  if ((frameWord & LOOP_START) && !loopRecorded_) {
    loopRecorded_ = true;
    loopPosition_ = recordStart;
    loopFrame_ = frame_;
    loopStartMs_ = MillisecondsSinceBoot();
    loopMinutes_ = LoopMinutesNow();
  }
  // Before any loop has begun there is no loop time to be over.
  const bool last =
      (frameWord & LOOP_CHECK) && loopRecorded_ && LoopMinutesNow() != 0 && LoopTimeOver();

  const ULONG changeCount = frameWord & CHANGE_COUNT_BITS;
  USHORT maskWord = 0;
  USHORT dataWord = 0;
  if (!ReadWord(&maskWord) || !ReadBlock(maskWord, CHANGE_MASK_SIZE, mask_, sizeof mask_) ||
      !ReadWord(&dataWord) || !ReadBlock(dataWord, changeCount, changes_, sizeof changes_) ||
      !MaskHasBits(mask_, changeCount)) {
    ended_ = true;
    return false;
  }

  ULONG k = 0;
  for (ULONG j = 0; j < MASK_WORDS && k < changeCount; ++j) {
    ULONG word = MaskWord(mask_, j);
    // A word whose 32 bytes all change takes its next 32 changed bytes whole, as the bit by bit
    // walk below would.
    if (word == ALL_BYTES_CHANGE && changeCount - k >= 32) {
      std::memcpy(picture + 32 * j, changes_ + k, 32);
      k += 32;
      continue;
    }
    for (; word != 0 && k < changeCount; word &= word - 1) {
      picture[32 * j + static_cast<ULONG>(std::countr_zero(word))] = changes_[k++];
    }
  }

  shownFrame_ = frame_;
  if (last) {
    ended_ = true;
  } else if (loopRecorded_ && frame_ == frameCount_ - 1) {
    position_ = loopPosition_;
    frame_ = loopFrame_;
  } else {
    ++frame_;
  }
  return true;
}
