// The expansion of a run-length compressed block of the mail animation.
#include <cstring>

#include "mail/animation_format.h"

namespace {

// The size of the expansion, or -1 when the block is damaged or too large for its area. Worked
// out first, so that a damaged block leaves the target as it was.
LONG ExpandedLength(const BYTE* source, ULONG sourceLength, ULONG targetSize) {
  ULONG produced = 0;
  for (ULONG i = 0; i < sourceLength;) {
    if (source[i] != RUN_ESCAPE) {
      produced += 1;
      i += 1;
      continue;
    }
    if (i + 1 >= sourceLength) return -1;
    const ULONG count = source[i + 1];
    produced += count == 0 ? 1 : count + 1;
    i += 2;
    if (produced > targetSize) return -1;
  }
  return produced <= targetSize ? static_cast<LONG>(produced) : -1;
}

}  // namespace

LONG ExpandRunLength(const BYTE* source, ULONG sourceLength, BYTE* target, ULONG targetSize) {
  const LONG length = ExpandedLength(source, sourceLength, targetSize);
  if (length < 0) return -1;
  ULONG o = 0;
  for (ULONG i = 0; i < sourceLength;) {
    if (source[i] != RUN_ESCAPE) {
      target[o++] = source[i++];
      continue;
    }
    const BYTE count = source[i + 1];
    if (count == 0) {
      target[o++] = RUN_ESCAPE;
    } else {
      // The byte before the escape as it stands in the block: after an escaped escape that is
      // its 0, after a run its count, at the start the byte in front of the block.
      const BYTE repeated = *(source + i - 1);
      std::memset(target + o, repeated, count + 1u);
      o += count + 1u;
    }
    i += 2;
  }
  return length;
}
