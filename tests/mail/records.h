// Hand-made frame records and animation files for the player's tests: plain masks and data,
// with the raw bytes at hand for the damaged cases.
#pragma once

#include <utility>
#include <vector>

#include "mail/animation_format.h"

namespace mailtest {

using Change = std::pair<ULONG, BYTE>;  // picture byte, new value (in increasing order)

inline void PutWord(std::vector<BYTE>* out, USHORT word) {
  out->push_back(static_cast<BYTE>(word));
  out->push_back(static_cast<BYTE>(word >> 8));
}

// A frame record with a plain mask and plain data.
inline std::vector<BYTE> PlainFrame(USHORT flags, const std::vector<Change>& changes) {
  std::vector<BYTE> out;
  PutWord(&out, static_cast<USHORT>(flags | changes.size()));
  PutWord(&out, 0);
  std::vector<BYTE> mask(CHANGE_MASK_SIZE, 0);
  for (const Change& c : changes) mask[c.first / 8] |= static_cast<BYTE>(1u << (c.first % 8));
  out.insert(out.end(), mask.begin(), mask.end());
  PutWord(&out, 0);
  for (const Change& c : changes) out.push_back(c.second);
  return out;
}

inline std::vector<BYTE> Join(const std::vector<std::vector<BYTE>>& parts) {
  std::vector<BYTE> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A whole file: the header with frameCount, the unused bytes, the initial picture, the records.
inline std::vector<BYTE> AnimationFileOf(LONG frameCount, const std::vector<BYTE>& picture,
                                         const std::vector<BYTE>& records) {
  std::vector<BYTE> out(MAIL_PICTURE_OFFSET, 0);
  for (int i = 0; i < 4; ++i) {
    out[MAIL_FRAME_COUNT_OFFSET + i] = static_cast<BYTE>(static_cast<ULONG>(frameCount) >> 8 * i);
  }
  out.insert(out.end(), picture.begin(), picture.end());
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

}  // namespace mailtest
