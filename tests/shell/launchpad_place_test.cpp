// The LaunchPad's place: kept between runs, pulled back onto the monitor that holds most of it,
// bottom centre of the primary monitor by default, the drawer above the pad unless there is no
// room there.
#include "shell/launchpad_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testclass/odd_files.h"
#include "testclass/scratch_dir.h"

namespace {

// A 1280 x 1024 primary monitor with a 1024 x 768 one to its right, lower edges aligned.
const std::vector<RECTL> kTwoMonitors = {{0, 0, 1280, 1024}, {1280, 0, 2304, 768}};

TEST(LaunchPadPlace, ComesBackOntoTheMonitorThatHoldsMostOfIt) {
  struct Case {
    POINTL kept;
    POINTL expected;
  } cases[] = {
      {{100, 100}, {100, 100}},     // on the screen: stays
      {{1200, 100}, {1120, 100}},   // mostly on the first monitor: pulled left onto it
      {{1250, 100}, {1280, 100}},   // mostly on the second: pushed right onto it
      {{1500, 900}, {1500, 732}},   // above the shorter monitor, on none: onto the nearest
      {{-50, -10}, {0, 0}},         // off the lower left
      {{5000, 5000}, {2144, 732}},  // far off: onto the nearest
      {{2300, 10}, {2144, 10}},     // off the second's right edge
  };
  for (const Case& c : cases) {
    POINTL got = shell::PullOntoScreen(c.kept, 160, 36, kTwoMonitors);
    EXPECT_EQ(got, c.expected) << c.kept.x << "," << c.kept.y;
  }
}

// A kept place whatever its numbers, as the shell takes it at its start: read, then brought onto
// the screen.
TEST(LaunchPadPlace, AKeptPlaceFarOffComesBackOntoTheScreen) {
  testing_scratch::ScratchDir dir;
  std::string path = dir / "launchpad";
  struct Case {
    const char* text;
    POINTL pad;
    LONG drawer;  // the drawer's lower edge
  } cases[] = {
      {"2147483647 0\n", {2144, 0}, 36},              // the second monitor's lower right
      {"0 2147483647\n", {0, 988}, 908},              // the top of the first, the drawer below
      {"-2147483648 -2147483648\n", {0, 0}, 36},      // the lower left
      {"2147483600 2147483600\n", {2144, 732}, 652},  // the second's upper right
  };
  for (const Case& c : cases) {
    testing_scratch::WriteText(path, c.text);
    std::optional<POINTL> kept = shell::ReadPlace(path);
    ASSERT_TRUE(kept) << c.text;
    POINTL pad = shell::PullOntoScreen(*kept, 160, 36, kTwoMonitors);
    EXPECT_EQ(pad, c.pad) << c.text;
    EXPECT_EQ(shell::DrawerBottom(pad, 160, 36, 80, kTwoMonitors), c.drawer) << c.text;
  }
}

TEST(LaunchPadPlace, StartsAtTheBottomCentreOfThePrimaryMonitor) {
  std::vector<RECTL> primarySecond = {{1280, 0, 2304, 768}, {0, 0, 1280, 1024}};
  EXPECT_EQ(shell::DefaultPlace(160, 36, kTwoMonitors), (POINTL{560, 40}));
  EXPECT_EQ(shell::DefaultPlace(160, 36, primarySecond), (POINTL{1280 + 432, 40}));
}

TEST(LaunchPadPlace, TheDrawerOpensAboveUnlessThereIsNoRoom) {
  EXPECT_EQ(shell::DrawerBottom({100, 40}, 160, 36, 80, kTwoMonitors), 76);
  EXPECT_EQ(shell::DrawerBottom({100, 950}, 160, 36, 80, kTwoMonitors), 870);
  // On the shorter monitor the same height has no room above.
  EXPECT_EQ(shell::DrawerBottom({1400, 700}, 160, 36, 80, kTwoMonitors), 620);
  // No room either way: above, as far as it goes.
  std::vector<RECTL> tiny = {{0, 0, 200, 100}};
  EXPECT_EQ(shell::DrawerBottom({0, 30}, 160, 36, 80, tiny), 66);
}

TEST(LaunchPadPlace, IsKeptInAFileAndAnUnreadableOneIsNone) {
  testing_scratch::ScratchDir dir;
  std::string path = dir / "home/launchpad";
  EXPECT_FALSE(shell::ReadPlace(path));
  ASSERT_TRUE(shell::WritePlace(path, {-20, 345}));
  EXPECT_EQ(shell::ReadPlace(path), (POINTL{-20, 345}));
  testing_scratch::WriteText(path, "left bottom\n");
  EXPECT_FALSE(shell::ReadPlace(path));
  // Neither waited for nor asked for in memory whole.
  for (const testing_files::OddFile& odd : testing_files::kOddFiles) {
    SCOPED_TRACE(odd.name);
    if (!odd.make(path)) continue;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(shell::ReadPlace(path));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path + ": "), std::string::npos);
  }
  // The next save puts a plain file in its place, the user's alone.
  ASSERT_TRUE(shell::WritePlace(path, {1, 2}));
  EXPECT_EQ(shell::ReadPlace(path), (POINTL{1, 2}));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(LaunchPadPlace, TheFileHoldsTwoWholeNumbersAfterAnyBlanks) {
  testing_scratch::ScratchDir dir;
  std::string path = dir / "launchpad";
  struct Case {
    const char* text;
    std::optional<POINTL> expected;
  } cases[] = {
      {"100 200\n", POINTL{100, 200}},
      {"\n  -5\n\t+7 left over", POINTL{-5, 7}},
      {"", std::nullopt},
      {"100\n", std::nullopt},
      {"100 x\n", std::nullopt},
      {"1.5 2\n", std::nullopt},
      {"99999999999999999999 1\n", std::nullopt},  // too large to be a number at all
      // Farther off than any screen: as far as a place may lie.
      {"2147483647 -2147483648\n", POINTL{shell::kFarthestPlace, -shell::kFarthestPlace}},
      {"99999999999 -4294967296\n", POINTL{shell::kFarthestPlace, -shell::kFarthestPlace}},
  };
  for (const Case& c : cases) {
    testing_scratch::WriteText(path, c.text);
    EXPECT_EQ(shell::ReadPlace(path), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
