// The animation's frames step by step: the run-length expansion, the order of the frames with
// and without a loop, the loop time, and every damaged record ending the animation untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "mail/animation_player.h"
#include "mail_fixture.h"
#include "records.h"

namespace mailtest {
namespace {

struct Expansion {
  LONG length;
  Bytes target;
};

// The block is preceded by `before`, as a block is by the high byte of its length word.
Expansion Expand(const Bytes& block, ULONG room = 64, BYTE before = 0x80) {
  Bytes source{before};
  source.insert(source.end(), block.begin(), block.end());
  Expansion e{0, Bytes(room, 0xEE)};
  e.length =
      ExpandRunLength(source.data() + 1, static_cast<ULONG>(block.size()), e.target.data(), room);
  if (e.length >= 0) e.target.resize(static_cast<std::size_t>(e.length));
  return e;
}

TEST(RunLengthTest, ExpandsAsTheFormatSays) {
  const struct {
    const char* name;
    Bytes block;
    Bytes expected;
  } cases[] = {
      {"empty block", {}, {}},
      {"ordinary bytes", {1, 2, 3}, {1, 2, 3}},
      {"escaped escape", {0x12, 0x00}, {0x12}},
      {"a run", {0x41, 0x12, 0x03}, {0x41, 0x41, 0x41, 0x41, 0x41}},
      {"a run after a run repeats the count",
       {0x41, 0x12, 0x03, 0x12, 0x02},
       {0x41, 0x41, 0x41, 0x41, 0x41, 0x03, 0x03, 0x03}},
      {"a run after an escaped escape repeats its 0", {0x12, 0x00, 0x12, 0x01}, {0x12, 0, 0}},
      {"a run at the start repeats the byte before the block", {0x12, 0x02}, {0x80, 0x80, 0x80}},
      {"longest run", {7, 0x12, 0xFF}, Bytes(257, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Expansion e = Expand(c.block, 300);
    EXPECT_EQ(e.length, static_cast<LONG>(c.expected.size()));
    EXPECT_EQ(e.target, c.expected);
  }
}

TEST(RunLengthTest, DamagedOrOversizedBlockWritesNothing) {
  const struct {
    const char* name;
    Bytes block;
    ULONG room;
  } cases[] = {
      {"ends inside an escape", {0x41, 0x12}, 64},
      {"run past the area", {0x41, 0x12, 0x03}, 4},
      {"bytes past the area", {1, 2, 3}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes source{0};
    source.insert(source.end(), c.block.begin(), c.block.end());
    Bytes target(c.room, 0xEE);
    EXPECT_EQ(ExpandRunLength(source.data() + 1, static_cast<ULONG>(c.block.size()), target.data(),
                              c.room),
              -1);
    EXPECT_EQ(target, Bytes(c.room, 0xEE));
  }
}

// Frames 1..4 each write their number into picture byte 0.
Bytes NumberedFrames(const std::vector<USHORT>& flags) {
  std::vector<Bytes> frames;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    frames.push_back(PlainFrame(flags[i], {{0, static_cast<BYTE>(i + 1)}}));
  }
  return Join(frames);
}

class PlayerTest : public MailTest {
 protected:
  // The frames that `steps` calls show, 0 for a call that ended the animation.
  static std::vector<int> Play(const Bytes& records, LONG frameCount, int steps,
                               const std::function<void(int)>& before = {}) {
    MailAnimationPlayer player(records.data(), static_cast<ULONG>(records.size()), frameCount);
    Bytes picture(CLOCK_PIXELS_SIZE, 0);
    std::vector<int> shown;
    for (int i = 0; i < steps; ++i) {
      if (before) before(i);
      const bool applied = player.ApplyNextFrame(picture.data());
      EXPECT_EQ(applied, player.LastFrame() == picture[0] && applied);
      shown.push_back(applied ? picture[0] : 0);
    }
    return shown;
  }
};

TEST_F(PlayerTest, FramesFollowTheLoop) {
  const struct {
    const char* name;
    std::vector<USHORT> flags;
    LONG loopMinutes;
    std::vector<int> shown;
  } cases[] = {
      {"no loop: once, then the end", {0, 0, 0, 0}, 0, {1, 2, 3, 4, 0, 0}},
      {"loop from frame 2 without end",
       {0, LOOP_START, 0, 0},
       0,
       {1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2}},
      {"loop from frame 1", {LOOP_START, 0, 0, 0}, 30, {1, 2, 3, 4, 1, 2, 3, 4, 1}},
      {"only the first loop start counts",
       {0, LOOP_START, LOOP_START, 0},
       0,
       {1, 2, 3, 4, 2, 3, 4, 2}},
      {"loop check before any loop start does nothing", {LOOP_CHECK, 0, 0, 0}, 1, {1, 2, 3, 4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings.mailLoopMinutes = c.loopMinutes;
    // However much time passes, a loop check that no loop start precedes has no loop time.
    SetMillisecondsSinceBoot(600000);
    const Bytes records = NumberedFrames(c.flags);
    const auto shown = Play(records, 5, static_cast<int>(c.shown.size()),
                            [](int) { SetMillisecondsSinceBoot(msSinceBoot_ + 3600000); });
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(PlayerTest, LoopCheckEndsTheLoopOnceItsTimeIsOver) {
  Settings.mailLoopMinutes = 1;
  SetMillisecondsSinceBoot(600000);
  const Bytes records = NumberedFrames({0, LOOP_START, 0, LOOP_CHECK});
  // The loop time runs from the first frame 2; after it, the next frame 4 is the last.
  const auto shown = Play(records, 5, 10, [](int step) {
    if (step == 5) SetMillisecondsSinceBoot(600000 + 60000);  // not yet over: equal
    if (step == 7) SetMillisecondsSinceBoot(600000 + 60001);
  });
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 2, 3, 4, 2, 3, 4}));
  const auto ended = Play(records, 5, 12, [](int step) {
    if (step == 0) SetMillisecondsSinceBoot(600000);
    if (step == 5) SetMillisecondsSinceBoot(600000 + 60001);
  });
  EXPECT_EQ(ended, (std::vector<int>{1, 2, 3, 4, 2, 3, 4, 0, 0, 0, 0, 0}));
}

TEST_F(PlayerTest, LoopTimeSurvivesTheMillisecondCounterWrapping) {
  Settings.mailLoopMinutes = 1;
  SetMillisecondsSinceBoot(0xFFFFFFFFul - 1000);
  const Bytes records = NumberedFrames({0, LOOP_START, 0, LOOP_CHECK});
  const auto shown = Play(records, 5, 5, [](int step) {
    if (step == 3) SetMillisecondsSinceBoot(5000);  // 6 seconds later
  });
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 2}));
}

TEST_F(PlayerTest, MaskAndDataReachEveryByteOfThePicture) {
  // Bit 31 of mask word 383 is the picture's last byte; the mask is compressed.
  Bytes record;
  PutWord(&record, 2);
  // 1535 zeros, each run behind an ordinary zero of its own (a run repeats the byte before its
  // escape, which after a run would be that run's count), then 0x81.
  Bytes packed;
  ULONG left = CHANGE_MASK_SIZE - 1;
  while (left > 0) {
    packed.push_back(0);
    --left;
    const ULONG run = std::min<ULONG>(left, LONGEST_RUN);
    if (run >= 2) {
      packed.push_back(RUN_ESCAPE);
      packed.push_back(static_cast<BYTE>(run - 1));
      left -= run;
    }
  }
  packed.push_back(0x81);
  PutWord(&record, static_cast<USHORT>(BLOCK_COMPRESSED | packed.size()));
  record.insert(record.end(), packed.begin(), packed.end());
  PutWord(&record, 2);
  record.push_back(0x55);
  record.push_back(0x66);
  const Bytes zeroFrame = PlainFrame(0, {});

  const Bytes records = Join({record, zeroFrame});
  MailAnimationPlayer p(records.data(), static_cast<ULONG>(records.size()), 3);
  Bytes picture(CLOCK_PIXELS_SIZE, 0);
  ASSERT_TRUE(p.ApplyNextFrame(picture.data()));
  Bytes expected(CLOCK_PIXELS_SIZE, 0);
  expected[12280] = 0x55;
  expected[12287] = 0x66;
  EXPECT_EQ(picture, expected);
  // A frame that changes nothing is still a frame.
  EXPECT_TRUE(p.ApplyNextFrame(picture.data()));
  EXPECT_EQ(picture, expected);
  EXPECT_FALSE(p.ApplyNextFrame(picture.data()));
}

TEST_F(PlayerTest, DamagedRecordEndsTheAnimationBeforeItsFrame) {
  const Bytes good = PlainFrame(0, {{5, 9}});
  Bytes tooFewBits = PlainFrame(0, {{5, 9}});
  tooFewBits[0] = 2;  // two changes, one mask bit
  tooFewBits.push_back(7);
  Bytes tooManyChanges;  // plain data longer than the picture
  PutWord(&tooManyChanges, 12289);
  PutWord(&tooManyChanges, 0);
  tooManyChanges.resize(tooManyChanges.size() + CHANGE_MASK_SIZE, 0xFF);
  PutWord(&tooManyChanges, 0);
  tooManyChanges.resize(tooManyChanges.size() + 12289, 1);
  Bytes maskPastArea;  // a compressed mask that expands to more than 1536 bytes
  PutWord(&maskPastArea, 0);
  PutWord(&maskPastArea, BLOCK_COMPRESSED | 21);
  for (int i = 0; i < 7; ++i) maskPastArea.insert(maskPastArea.end(), {0, RUN_ESCAPE, 0xFF});
  PutWord(&maskPastArea, 0);
  Bytes dataPastArea = Bytes(good.begin(), good.end() - 3);  // compressed data past 12288
  PutWord(&dataPastArea, BLOCK_COMPRESSED | 147);
  dataPastArea.push_back(1);
  for (int i = 0; i < 73; ++i) dataPastArea.insert(dataPastArea.end(), {RUN_ESCAPE, 0xFF});
  Bytes blockPastEnd = Bytes(good.begin(), good.end() - 3);
  PutWord(&blockPastEnd, BLOCK_COMPRESSED | 40);
  blockPastEnd.push_back(9);

  const struct {
    const char* name;
    Bytes second;
  } cases[] = {
      {"record cut inside its frame word", {0x01}},
      {"record cut inside its mask", Bytes(good.begin(), good.begin() + 100)},
      {"record cut inside its data", Bytes(good.begin(), good.end() - 1)},
      {"compressed block past the records", blockPastEnd},
      {"mask with fewer bits than changes", tooFewBits},
      {"more changes than the picture has bytes", tooManyChanges},
      {"mask expands past its area", maskPastArea},
      {"data expands past its area", dataPastArea},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes records = Join({PlainFrame(0, {{0, 1}}), c.second});
    MailAnimationPlayer player(records.data(), static_cast<ULONG>(records.size()), 3);
    Bytes picture(CLOCK_PIXELS_SIZE, 0);
    ASSERT_TRUE(player.ApplyNextFrame(picture.data()));
    const Bytes afterFirst = picture;
    EXPECT_FALSE(player.ApplyNextFrame(picture.data()));
    EXPECT_EQ(picture, afterFirst);
    EXPECT_FALSE(player.ApplyNextFrame(picture.data())) << "ended for good";
  }
}

TEST_F(PlayerTest, FrameCountOfOneOrLessShowsNothing) {
  const Bytes records = NumberedFrames({0, 0});
  for (LONG frameCount : {1, 0, -5}) {
    MailAnimationPlayer player(records.data(), static_cast<ULONG>(records.size()), frameCount);
    Bytes picture(CLOCK_PIXELS_SIZE, 0);
    EXPECT_FALSE(player.ApplyNextFrame(picture.data())) << frameCount;
  }
}

}  // namespace
}  // namespace mailtest
