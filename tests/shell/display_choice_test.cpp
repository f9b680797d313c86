/*
 * Checks the choice of display in two stages. ChooseDisplays turns the headless option and three
 * setting strings into an ordered list of displays to try and a flag saying whether the user
 * forced one; StartChosenDisplay then works from that list. The first two tests pass the strings
 * as arguments, while the last one changes DISPLAY for the whole process.
 */
#include "shell/display_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pmhost::DisplayKind;

struct ChoiceCase {
  const char* what;
  bool headlessOption;
  // Null stands for an unset variable; an empty string must give the same result.
  const char* forced;
  const char* wayland;
  const char* x;
  std::vector<DisplayKind> tries;
  // Stays false for the headless option, although that too leaves a single display to try.
  bool forcedResult;
};

TEST(DisplayChoice, TriesWaylandThenXThenHeadlessUnlessOneIsForced) {
  const ChoiceCase cases[] = {
      {"nothing set", false, nullptr, nullptr, nullptr, {DisplayKind::kHeadless}, false},
      {"empty values are unset", false, "", "", "", {DisplayKind::kHeadless}, false},
      {"X only", false, nullptr, nullptr, ":0", {DisplayKind::kX11, DisplayKind::kHeadless}, false},
      {"Wayland before Xwayland",
       false,
       nullptr,
       "wayland-0",
       ":0",
       {DisplayKind::kWayland, DisplayKind::kX11, DisplayKind::kHeadless},
       false},
      {"Wayland only",
       false,
       nullptr,
       "wayland-0",
       nullptr,
       {DisplayKind::kWayland, DisplayKind::kHeadless},
       false},
      {"forced x11", false, "x11", "wayland-0", ":0", {DisplayKind::kX11}, true},
      {"forced wayland without WAYLAND_DISPLAY",
       false,
       "wayland",
       nullptr,
       nullptr,
       {DisplayKind::kWayland},
       true},
      {"forced headless", false, "headless", "wayland-0", ":0", {DisplayKind::kHeadless}, true},
      {"--headless wins over everything",
       true,
       "wayland",
       "wayland-0",
       ":0",
       {DisplayKind::kHeadless},
       false},
  };
  for (const ChoiceCase& c : cases) {
    std::string error;
    auto choice = shell::ChooseDisplays(c.headlessOption, c.forced, c.wayland, c.x, &error);
    // Must stop the test on failure, since the lines below dereference the choice.
    ASSERT_TRUE(choice) << c.what << ": " << error;
    EXPECT_EQ(choice->tries, c.tries) << c.what;
    EXPECT_EQ(choice->forced, c.forcedResult) << c.what;
  }
}

TEST(DisplayChoice, AnUnknownForcedDisplayIsNamed) {
  std::string error;
  // Names match by case: "x11" is accepted above, "X11" is an error even though an X display is
  // set.
  EXPECT_FALSE(shell::ChooseDisplays(false, "X11", nullptr, ":0", &error));
  EXPECT_NE(error.find("PMSHELL_DISPLAY=X11"), std::string::npos) << error;
}

// A forced display that cannot start says why instead of falling back.
TEST(DisplayChoice, AForcedDisplayThatCannotStartIsReported) {
  shell::DisplayChoice forced{{DisplayKind::kX11}, true};
  setenv("DISPLAY", ":4093", 1);  // no server answers there
  std::string error, notice;
  EXPECT_FALSE(shell::StartChosenDisplay(forced, &error, &notice));
  EXPECT_NE(error.find("the X display asked for by PMSHELL_DISPLAY cannot start"),
            std::string::npos)
      << error;

  shell::DisplayChoice fallback{{DisplayKind::kX11, DisplayKind::kHeadless}, false};
  // Drops the forced start's message, so the check for an empty error concerns the fallback alone.
  error.clear();
  EXPECT_TRUE(shell::StartChosenDisplay(fallback, &error, &notice));
  EXPECT_EQ(error, "");
  // A start that succeeds by falling back reports the skipped display through the notice, not the
  // error.
  EXPECT_NE(notice.find("no X display"), std::string::npos) << notice;
  EXPECT_NE(notice.find("running headless"), std::string::npos) << notice;
  unsetenv("DISPLAY");
}

}  // namespace
