// The animation thread in the clock window: it plays, ends by itself keeping its last frame, is
// stopped by a click while frames play, and a missing or short file makes a notice without it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "mail_fixture.h"
#include "pm/testing_hooks.h"
#include "records.h"
#include "testclass/odd_files.h"

namespace mailtest {
namespace {

class AnimationThreadTest : public MailTest {
 protected:
  // Frame i (1..4) paints the whole bottom row's first pel with the value 40 * i.
  static Bytes FourFrames(USHORT firstFlags) {
    std::vector<Bytes> frames;
    for (int i = 1; i <= 4; ++i) {
      const BYTE v = static_cast<BYTE>(40 * i);
      frames.push_back(PlainFrame(i == 1 ? firstFlags : 0, {{0, v}, {1, v}, {2, v}}));
    }
    return AnimationFileOf(5, Bytes(CLOCK_PIXELS_SIZE, 0x10), Join(frames));
  }

  void StartNotice() {
    WriteMailbox(10, 1797400000);
    CheckMailFile();
    ASSERT_TRUE(Active());
  }
};

TEST_F(AnimationThreadTest, PlaysOnceAndKeepsTheLastFrame) {
  WriteAnimation(FourFrames(0));
  StartNotice();
  EXPECT_EQ(WaitForMailAnimationFrames(100), 4u);
  // Ended by itself: the notice stays, showing frame 4.
  while (MailAnimationPlaying()) WaitForMailAnimationFrames(100);
  EXPECT_TRUE(Active());
  Bytes expected(CLOCK_PIXELS_SIZE, 0x10);
  expected[0] = expected[1] = expected[2] = 160;
  EXPECT_EQ(Pixels(), expected);
  EXPECT_EQ(BitmapPixels(), expected);
  EXPECT_EQ(pmhost::ReadPel(ClockWindow, 0, 0), 0xA0A0A0);
  EXPECT_EQ(pmhost::ReadPel(ClockWindow, 1, 0), 0x101010);
}

TEST_F(AnimationThreadTest, ClickStopsTheThreadWhileFramesPlay) {
  WriteAnimation(FourFrames(LOOP_START));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    StartNotice();
    EXPECT_GE(WaitForMailAnimationFrames(6), 6u) << "loops without end";
    RepaintAllPending = 0;
    MailClockClicked();
    EXPECT_FALSE(Active());
    EXPECT_FALSE(MailAnimationPlaying());
    EXPECT_EQ(Pixels(), Bytes(CLOCK_PIXELS_SIZE, CLOCK_BACKGROUND_BYTE));
    EXPECT_EQ(RepaintAllPending.load(), 1u);
    StartAfresh();
  }
}

// A click and a minute's check that finds the mailbox gone, at the same moment, stop the notice
// once.
TEST_F(AnimationThreadTest, ClickAndCheckStopTogether) {
  WriteAnimation(FourFrames(LOOP_START));
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    StartAfresh();
    StartNotice();
    WaitForMailAnimationFrames(1);
    fs::remove(Mailbox());
    std::thread check(CheckMailFile);
    MailClockClicked();
    check.join();
    EXPECT_FALSE(Active());
    EXPECT_FALSE(MailAnimationPlaying());
  }
}

// The update thread draws the clock from its picture as soon as it sees a notice gone. A click on
// the window's own thread that ends the notice must hand over the background it wrote there with
// the notice's end (ThreadSanitizer reports the two threads' use of the picture otherwise).
TEST_F(AnimationThreadTest, TheClockDrawnAfterAClickShowsTheBackground) {
  WriteAnimation(FourFrames(LOOP_START));
  StartNotice();
  WaitForMailAnimationFrames(2);
  DATETIME now{};
  now.hours = 12;
  now.minutes = 7;
  std::thread update([now] {
    // Until a whole clock has been drawn after the notice ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      DrawClockAt(now);
    } while ((MailNoticeActive.load(std::memory_order_relaxed) != 0 ||
              RepaintAllPending.load(std::memory_order_relaxed) != 0) &&
             std::chrono::steady_clock::now() < deadline);
  });
  MailClockClicked();
  update.join();
  EXPECT_FALSE(Active());
  EXPECT_EQ(RepaintAllPending.load(), 0u) << "no whole clock was drawn";
  // The top left pel lies outside the time and the date: the background, no frame of the
  // animation.
  const Bytes bitmap = BitmapPixels();
  const auto topLeft = bitmap.begin() + std::ptrdiff_t{CLOCK_SIZE - 1} * CLOCK_SIZE * 3;
  EXPECT_EQ(Bytes(topLeft, topLeft + 3), Bytes(3, CLOCK_BACKGROUND_BYTE));
}

// A FIFO would hold the thread that starts the notice, and a sparse file of terabytes would be
// asked for in memory: both are refused like a file that is not there.
TEST_F(AnimationThreadTest, MissingShortOrRefusedFileMakesANoticeWithoutAnimation) {
  const struct {
    const char* name;
    std::size_t size;                       // 0: no file
    bool (*make)(const std::string& path);  // else made by this
  } cases[] = {
      {"no file", 0, nullptr},
      {"one byte short", MAIL_FRAMES_OFFSET - 1, nullptr},
      {"a FIFO", 0, testing_files::MakeFifo},
      {"8 TiB sparse", 0, testing_files::MakeHugeSparseFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    fs::remove(AnimationFile());
    if (c.size != 0) WriteAnimation(Bytes(c.size, 0x33));
    if (c.make != nullptr && !c.make(AnimationFile().string())) continue;
    std::memset(ClockPixels, 0x44, CLOCK_PIXELS_SIZE);
    StartNotice();
    EXPECT_FALSE(MailAnimationPlaying());
    EXPECT_EQ(Pixels(), Bytes(CLOCK_PIXELS_SIZE, 0x44)) << "nothing of the file is used";
  }
}

// In the library's own folder as registered, worked out with the registered path.
TEST_F(AnimationThreadTest, AnimationFileLiesBesideTheLibrary) {
  const struct {
    std::string library;
    std::string animation;
  } cases[] = {
      {"c:\\tools\\wplumars.dll", "c:\\tools\\wplumars.flm"},
      {"C:\\Shared\\Lumaris\\WPLUMARS.DLL", "C:\\Shared\\Lumaris\\wplumars.flm"},
      {"c:\\" + std::string(300, 'x') + "\\wplumars.dll",
       "c:\\" + std::string(300, 'x') + "\\wplumars.flm"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SetClassFilePath(c.library);
    LoadSettings();
    EXPECT_EQ(MailAnimationFilePath(), c.animation);
  }
}

}  // namespace
}  // namespace mailtest
