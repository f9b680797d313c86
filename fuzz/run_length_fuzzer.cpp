// ExpandRunLength, the run-length expansion of the mail animation's blocks: it never writes past
// its area (the area is exactly as large as it says, so AddressSanitizer sees one byte more), a
// block that expands gives what the rule gives, a damaged or too large block leaves the area as it
// was, and whatever the encoder compresses expands back to itself.
#include <cstring>
#include <memory>
#include <optional>

#include "fuzz_check.h"
#include "mail/animation_format.h"
#include "tools/flm/flm_encoder.h"

namespace {

// The rule, written plainly: the byte before the escape (`before` for the first) repeated, an
// escaped escape as itself; nothing when the block ends inside an escape.
std::optional<std::vector<BYTE>> Reference(const BYTE* source, ULONG length, BYTE before) {
  std::vector<BYTE> out;
  for (ULONG i = 0; i < length; ++i) {
    if (source[i] != RUN_ESCAPE) {
      out.push_back(source[i]);
      continue;
    }
    if (i + 1 == length) return std::nullopt;
    const BYTE count = source[i + 1];
    if (count == 0) {
      out.push_back(RUN_ESCAPE);
    } else {
      out.insert(out.end(), count + 1u, i == 0 ? before : source[i - 1]);
    }
    ++i;
  }
  return out;
}

constexpr BYTE kUntouched = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Byte 0 stands in front of the block; bytes 1 and 2 give the area's size; the rest is the block.
  if (size < 3) return 0;
  const BYTE before = data[0];
  const ULONG targetSize = (data[1] | data[2] << 8) % (CLOCK_PIXELS_SIZE + 1);
  const ULONG length = static_cast<ULONG>(size - 3);

  // Exactly sized copies, so that any step outside them is caught.
  auto source = std::make_unique<BYTE[]>(length + 1);
  source[0] = before;
  if (length != 0) std::memcpy(source.get() + 1, data + 3, length);
  auto target = std::make_unique<BYTE[]>(targetSize);
  std::memset(target.get(), kUntouched, targetSize);

  const LONG written = ExpandRunLength(source.get() + 1, length, target.get(), targetSize);
  const auto expected = Reference(source.get() + 1, length, before);
  if (!expected || expected->size() > targetSize) {
    FUZZ_CHECK(written == -1, "a damaged or too large block was accepted");
    for (ULONG i = 0; i < targetSize; ++i) {
      FUZZ_CHECK(target[i] == kUntouched, "a refused block changed the area");
    }
  } else {
    FUZZ_CHECK(written == static_cast<LONG>(expected->size()), "the expanded length is wrong");
    FUZZ_CHECK(
        expected->empty() || std::memcmp(target.get(), expected->data(), expected->size()) == 0,
        "the expansion differs from the rule");
    for (ULONG i = static_cast<ULONG>(written); i < targetSize; ++i) {
      FUZZ_CHECK(target[i] == kUntouched, "bytes past the expansion changed");
    }
  }

  // The encoder's form of the block's bytes expands back to them, whatever stands in front.
  const flm::Bytes packed = flm::CompressRunLength(data + 3, length);
  auto packedCopy = std::make_unique<BYTE[]>(packed.size() + 1);
  packedCopy[0] = static_cast<BYTE>(~before);
  if (!packed.empty()) std::memcpy(packedCopy.get() + 1, packed.data(), packed.size());
  auto back = std::make_unique<BYTE[]>(length);
  FUZZ_CHECK(ExpandRunLength(packedCopy.get() + 1, static_cast<ULONG>(packed.size()), back.get(),
                             length) == static_cast<LONG>(length),
             "a compressed block does not expand to its length");
  FUZZ_CHECK(length == 0 || std::memcmp(back.get(), data + 3, length) == 0,
             "a compressed block does not expand to its bytes");
  return 0;
}
