// The mail animation player on a fake file. Input whose first byte is odd is taken as frame
// records as they stand: however damaged, no frame reads or writes outside the records or the
// picture, and the frames shown count up within the file's. Otherwise the input is made into a
// sequence of pictures, which the encoder writes as a file: playing that file shows each picture
// in turn, and a loop comes back to its first picture exactly.
#include <cstring>
#include <memory>

#include "fuzz_machine.h"
#include "mail/animation_player.h"
#include "settings/settings.h"
#include "tools/flm/flm_encoder.h"

namespace {

const FuzzMachine& Machine() {
  static const FuzzMachine machine;
  return machine;
}

// Reads the input in order, with zeros once it is used up.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  BYTE Byte() { return position_ < size_ ? data_[position_++] : 0; }
  ULONG Word24() { return Byte() | ULONG{Byte()} << 8 | ULONG{Byte()} << 16; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

void PlayDamaged(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const LONG frameCount = static_cast<SHORT>(data[1] | data[2] << 8);
  const ULONG length = static_cast<ULONG>(size - 3);
  auto records = std::make_unique<BYTE[]>(length);
  if (length != 0) std::memcpy(records.get(), data + 3, length);
  auto picture = std::make_unique<BYTE[]>(CLOCK_PIXELS_SIZE);
  MailAnimationPlayer player(records.get(), length, frameCount);
  // A sound loop plays for ever; a few rounds of it are enough.
  for (int shown = 0; shown < 64; ++shown) {
    if (!player.ApplyNextFrame(picture.get())) {
      FUZZ_CHECK(!player.ApplyNextFrame(picture.get()), "an ended animation went on");
      return;
    }
    FUZZ_CHECK(player.LastFrame() >= 1 && player.LastFrame() < frameCount,
               "a frame outside the file was shown");
  }
}

std::vector<flm::Picture> MakePictures(InputReader& in) {
  const int count = 2 + in.Byte() % 6;
  const int loopStart = in.Byte() % count;  // 0: no loop
  std::vector<flm::Picture> pictures(count);
  pictures[0].pixels.resize(CLOCK_PIXELS_SIZE);
  for (ULONG i = 0; i < 64; ++i) pictures[0].pixels[i * (CLOCK_PIXELS_SIZE / 64)] = in.Byte();
  for (int f = 1; f < count; ++f) {
    pictures[f].pixels = pictures[f - 1].pixels;
    if (f == loopStart) pictures[f].flags = LOOP_START;
    // A few changes, each a single byte or a run of one value, escape bytes included.
    for (int edits = in.Byte() % 16; edits > 0; --edits) {
      const ULONG at = in.Word24() % CLOCK_PIXELS_SIZE;
      const ULONG run = 1 + in.Byte() % 300;
      const BYTE value = in.Byte();
      for (ULONG i = at; i < at + run && i < CLOCK_PIXELS_SIZE; ++i) pictures[f].pixels[i] = value;
    }
  }
  return pictures;
}

void PlayEncoded(const std::uint8_t* data, std::size_t size) {
  InputReader in(data + 1, size - 1);
  const std::vector<flm::Picture> pictures = MakePictures(in);
  flm::Bytes file;
  std::string error;
  FUZZ_CHECK(flm::EncodeMailAnimation(pictures, &file, &error), error.c_str());
  FUZZ_CHECK(file.size() >= MAIL_FRAMES_OFFSET, "the file is shorter than its header");
  const BYTE* countBytes = file.data() + MAIL_FRAME_COUNT_OFFSET;
  const LONG frameCount =
      static_cast<LONG>(countBytes[0] | ULONG{countBytes[1]} << 8 | ULONG{countBytes[2]} << 16 |
                        ULONG{countBytes[3]} << 24);
  FUZZ_CHECK(frameCount == static_cast<LONG>(pictures.size()), "the frame count is wrong");

  std::vector<BYTE> picture(file.begin() + MAIL_PICTURE_OFFSET, file.begin() + MAIL_FRAMES_OFFSET);
  FUZZ_CHECK(picture == pictures[0].pixels, "the initial picture is not the first");
  const ULONG length = static_cast<ULONG>(file.size() - MAIL_FRAMES_OFFSET);
  auto records = std::make_unique<BYTE[]>(length);
  if (length != 0) std::memcpy(records.get(), file.data() + MAIL_FRAMES_OFFSET, length);
  MailAnimationPlayer player(records.get(), length, frameCount);
  for (LONG f = 1; f < frameCount; ++f) {
    FUZZ_CHECK(player.ApplyNextFrame(picture.data()), "an encoded frame was refused");
    FUZZ_CHECK(player.LastFrame() == f, "the frames came out of order");
    FUZZ_CHECK(picture == pictures[f].pixels, "a frame does not give its picture");
  }
  int loopStart = 0;
  for (std::size_t f = 1; f < pictures.size(); ++f) {
    if (pictures[f].flags & LOOP_START) loopStart = static_cast<int>(f);
  }
  if (loopStart == 0) {
    FUZZ_CHECK(!player.ApplyNextFrame(picture.data()), "the animation went on past its end");
  } else {
    FUZZ_CHECK(player.ApplyNextFrame(picture.data()), "the loop did not come back");
    FUZZ_CHECK(player.LastFrame() == loopStart, "the loop came back to another frame");
    FUZZ_CHECK(picture == pictures[loopStart].pixels, "the loop did not come back exactly");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Machine();
  // Without a loop time a loop plays for ever, whatever the clock says.
  Settings.mailLoopMinutes.store(0);
  if (size == 0) return 0;
  if (data[0] & 1) {
    PlayDamaged(data, size);
  } else {
    PlayEncoded(data, size);
  }
  return 0;
}
