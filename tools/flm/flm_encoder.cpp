// The mail animation encoder.
#include "flm_encoder.h"

#include <algorithm>
#include <string>

#include "kernel/byte_writer.h"

namespace flm {
namespace {

// A run of this many equal bytes costs two bytes as an escape and its count; below it the
// bytes themselves are as short.
constexpr std::size_t SHORTEST_RUN = 3;

void PutWord(Bytes* out, USHORT word) {
  pmhost::ByteWriter(out).Put(word);
}

void PutOrdinary(Bytes* out, BYTE b) {
  out->push_back(b);
  if (b == RUN_ESCAPE) out->push_back(0);
}

// Appends a block with its length word: compressed when that is shorter and its length fits the
// word, else plain (the plain length is implied by the format).
void PutBlock(Bytes* out, const Bytes& plain) {
  const Bytes packed = CompressRunLength(plain.data(), plain.size());
  if (packed.size() < plain.size() && packed.size() <= BLOCK_LENGTH_BITS) {
    PutWord(out, static_cast<USHORT>(BLOCK_COMPRESSED | packed.size()));
    out->insert(out->end(), packed.begin(), packed.end());
  } else {
    PutWord(out, 0);
    out->insert(out->end(), plain.begin(), plain.end());
  }
}

// `alsoBefore`, when given, is a second picture that the frame may follow: the last picture,
// from which the loop comes back to its first frame.
void PutFrame(Bytes* out, const Bytes& before, const Picture& after, const Bytes* alsoBefore) {
  Bytes mask(CHANGE_MASK_SIZE, 0);
  Bytes changes;
  for (std::size_t i = 0; i < CLOCK_PIXELS_SIZE; ++i) {
    const bool changed = before[i] != after.pixels[i] ||
                         (alsoBefore != nullptr && (*alsoBefore)[i] != after.pixels[i]);
    if (!changed) continue;
    mask[i / 8] |= static_cast<BYTE>(1u << (i % 8));
    changes.push_back(after.pixels[i]);
  }
  const USHORT flags = after.flags & (LOOP_START | LOOP_CHECK);
  PutWord(out, static_cast<USHORT>(flags | changes.size()));
  PutBlock(out, mask);
  PutBlock(out, changes);
}

}  // namespace

Bytes CompressRunLength(const BYTE* data, std::size_t size) {
  Bytes out;
  for (std::size_t i = 0; i < size;) {
    const BYTE b = data[i];
    std::size_t same = 1;
    while (i + same < size && data[i + same] == b) ++same;
    i += same;
    // An escaped escape leaves a 0 before the next escape, so escapes are never repeated.
    if (b == RUN_ESCAPE) {
      for (std::size_t k = 0; k < same; ++k) PutOrdinary(&out, b);
      continue;
    }
    while (same > 0) {
      out.push_back(b);
      --same;
      if (same < SHORTEST_RUN - 1) continue;
      const std::size_t run = std::min<std::size_t>(same, LONGEST_RUN);
      out.push_back(RUN_ESCAPE);
      out.push_back(static_cast<BYTE>(run - 1));
      same -= run;
    }
  }
  return out;
}

bool EncodeMailAnimation(const std::vector<Picture>& pictures, Bytes* file, std::string* error) {
  if (pictures.empty()) {
    *error = "no pictures";
    return false;
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (pictures[i].pixels.size() != CLOCK_PIXELS_SIZE) {
      *error = "picture " + std::to_string(i) + " has " +
               std::to_string(pictures[i].pixels.size()) + " bytes, not " +
               std::to_string(CLOCK_PIXELS_SIZE);
      return false;
    }
  }
  file->assign(MAIL_PICTURE_OFFSET, 0);
  pmhost::ByteWriter(file).PutAt(0, pmhost::ByteField<ULONG>{MAIL_FRAME_COUNT_OFFSET},
                                 static_cast<ULONG>(pictures.size()));
  file->insert(file->end(), pictures[0].pixels.begin(), pictures[0].pixels.end());
  // The loop starts at the first picture so marked; a frame that only marks a loop check before
  // it is still encoded as it stands.
  std::size_t loopStart = 0;
  for (std::size_t i = 1; i < pictures.size() && loopStart == 0; ++i) {
    if (pictures[i].flags & LOOP_START) loopStart = i;
  }
  for (std::size_t i = 1; i < pictures.size(); ++i) {
    const Bytes* alsoBefore = i == loopStart ? &pictures.back().pixels : nullptr;
    PutFrame(file, pictures[i - 1].pixels, pictures[i], alsoBefore);
  }
  return true;
}

}  // namespace flm
