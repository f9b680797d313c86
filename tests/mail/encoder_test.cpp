// The animation encoder against the real player: every picture comes back byte for byte, from
// our own drawn pictures and from pictures made to stress the compression.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "flm_encoder.h"
#include "mail/animation_player.h"
#include "mail_pictures.h"

namespace {

using flm::Bytes;
using flm::Picture;

// Plays `file` and checks each shown frame against the picture that it encodes; goes round the
// loop once more than the pictures have, to see the loop's pictures again.
void ExpectPlaysBack(const std::vector<Picture>& pictures, const Bytes& file, int extraSteps) {
  Bytes picture(file.begin() + MAIL_PICTURE_OFFSET, file.begin() + MAIL_FRAMES_OFFSET);
  ASSERT_EQ(picture, pictures[0].pixels);
  const LONG frameCount = static_cast<LONG>(pictures.size());
  MailAnimationPlayer player(file.data() + MAIL_FRAMES_OFFSET,
                             static_cast<ULONG>(file.size() - MAIL_FRAMES_OFFSET), frameCount);
  for (int step = 0; step < frameCount - 1 + extraSteps; ++step) {
    ASSERT_TRUE(player.ApplyNextFrame(picture.data())) << "step " << step;
    ASSERT_EQ(picture, pictures[static_cast<std::size_t>(player.LastFrame())].pixels)
        << "frame " << player.LastFrame();
  }
}

TEST(EncoderTest, OurPicturesComeBackByteForByte) {
  const std::vector<Picture> pictures = flm::DrawMailPictures();
  Bytes file;
  std::string error;
  ASSERT_TRUE(flm::EncodeMailAnimation(pictures, &file, &error)) << error;
  // About two seconds of flight at 30 frames a second before the loop.
  std::size_t loopStart = 0;
  while (loopStart < pictures.size() && !(pictures[loopStart].flags & LOOP_START)) ++loopStart;
  EXPECT_GE(loopStart, 55u);
  EXPECT_LE(loopStart, 70u);
  EXPECT_EQ(pictures[0].pixels, Bytes(CLOCK_PIXELS_SIZE, CLOCK_BACKGROUND_BYTE));
  ExpectPlaysBack(pictures, file, static_cast<int>(pictures.size() - loopStart) + 3);
}

TEST(EncoderTest, HardPicturesComeBackByteForByte) {
  std::mt19937 random(12);
  auto noise = [&random] {
    Bytes b(CLOCK_PIXELS_SIZE);
    for (BYTE& x : b) x = static_cast<BYTE>(random());
    return b;
  };
  auto withRuns = [&random] {
    // Runs of every length up to 600, of 0x12 and of other bytes, one after another.
    Bytes b;
    const BYTE values[] = {RUN_ESCAPE, 0, 0x12, 0x13, 0xFF, 0x12, 1};
    for (int i = 0; b.size() < CLOCK_PIXELS_SIZE; ++i) {
      b.insert(b.end(), random() % 600 + 1, values[i % 7]);
    }
    b.resize(CLOCK_PIXELS_SIZE);
    return b;
  };
  Bytes everyOther(CLOCK_PIXELS_SIZE, 0x12);
  for (std::size_t i = 0; i < everyOther.size(); i += 2) everyOther[i] = 0;
  const std::vector<Picture> pictures = {
      {Bytes(CLOCK_PIXELS_SIZE, 0xCC), 0},
      {Bytes(CLOCK_PIXELS_SIZE, 0xCC), 0},  // nothing changes
      {noise(), 0},                         // everything changes, nothing compresses
      {withRuns(), LOOP_START},
      {everyOther, 0},
      {Bytes(CLOCK_PIXELS_SIZE, RUN_ESCAPE), 0},
      {withRuns(), LOOP_CHECK},
  };
  Bytes file;
  std::string error;
  ASSERT_TRUE(flm::EncodeMailAnimation(pictures, &file, &error)) << error;
  ExpectPlaysBack(pictures, file, 8);
}

TEST(EncoderTest, CompressionExpandsBack) {
  const std::vector<Bytes> blocks = {
      {},
      {0x41},
      {0x41, 0x41},
      {0x41, 0x41, 0x41},
      Bytes(256, 7),
      Bytes(257, 7),
      Bytes(258, 7),
      Bytes(1000, 0),
      Bytes(5, RUN_ESCAPE),
      {RUN_ESCAPE, 0, 0, 0, 0},
      {0, 0, 0, RUN_ESCAPE, RUN_ESCAPE, 3, 3, 3, 3},
  };
  for (const Bytes& block : blocks) {
    const Bytes packed = flm::CompressRunLength(block.data(), block.size());
    Bytes source(packed.size() + 1, 0x99);  // 0x99: the byte before the block
    std::copy(packed.begin(), packed.end(), source.begin() + 1);
    Bytes target(2000, 0xEE);
    const LONG length = ExpandRunLength(source.data() + 1, static_cast<ULONG>(packed.size()),
                                        target.data(), static_cast<ULONG>(target.size()));
    ASSERT_EQ(length, static_cast<LONG>(block.size()));
    target.resize(block.size());
    EXPECT_EQ(target, block);
    EXPECT_LE(packed.size(), block.size() + std::count(block.begin(), block.end(), RUN_ESCAPE));
  }
}

TEST(EncoderTest, RefusesPicturesOfTheWrongSize) {
  Bytes file;
  std::string error;
  EXPECT_FALSE(flm::EncodeMailAnimation({}, &file, &error));
  EXPECT_FALSE(flm::EncodeMailAnimation({{Bytes(100, 0), 0}}, &file, &error));
  EXPECT_NE(error.find("picture 0"), std::string::npos) << error;
}

}  // namespace
