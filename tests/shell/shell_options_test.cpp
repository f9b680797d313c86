/*
 * Checks how command-line arguments become a ShellOptions value and how the time left to a
 * deadline becomes a poll() timeout. The parsing cases go through Parse, which supplies the
 * program name, so a case lists just what the user would type. A good line gives a filled
 * optional, a bad one an empty optional and a message that is compared whole. The two subjects
 * meet in kMostSeconds: the longest run time the parser takes is also the farthest deadline put to
 * PollTimeout.
 */
#include "shell/shell_options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <vector>

#include "shell/shutdown_watcher.h"

namespace {

// Takes the list by value because it puts argv[0] in front. No null pointer follows the last
// argument, so the parser has to stop at the count.
std::optional<shell::ShellOptions> Parse(std::vector<const char*> args, std::string* error) {
  args.insert(args.begin(), "pmshell");
  return shell::ParseShellOptions(static_cast<int>(args.size()), args.data(), error);
}

TEST(ShellOptions, ReadsEveryOption) {
  std::string error;
  auto options = Parse({"--headless", "--machine", "m.ini", "--seconds", "3", "--snapshot", "s.png",
                        "--trace", "1", "--summary"},
                       &error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->machineFile, "m.ini");
  EXPECT_EQ(options->seconds, 3);
  EXPECT_EQ(options->snapshotFile, "s.png");
  EXPECT_EQ(options->traceLevel, 1);
  EXPECT_TRUE(options->summary);
  // The default of -1 lies outside the range --seconds takes, so it can't be confused with a given
  // 0.
  auto defaults = Parse({}, &error);
  ASSERT_TRUE(defaults);
  EXPECT_FALSE(defaults->headless);
  EXPECT_EQ(defaults->seconds, -1);
  EXPECT_EQ(defaults->traceLevel, 0);
  EXPECT_FALSE(defaults->summary);
}

TEST(ShellOptions, TakesTheLongestRunTime) {
  std::string error;
  auto options = Parse({"--seconds", "2147483647"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->seconds, shell::kMostSeconds);
}

// A run time whose milliseconds pass what one poll() takes is waited for in steps, never as a
// wait without end (a negative timeout) or none at all.
TEST(ShutdownWatcher, WaitsForAFarDeadlineInSteps) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  const auto now = std::chrono::steady_clock::now();
  // A part of a millisecond rounds up, 1500 microseconds to 2, so the wait doesn't end before its
  // deadline. 2147483 seconds are 2147483000 ms and still fit an int; one second more makes
  // 2147484000, past INT_MAX, and is held there.
  struct Case {
    std::chrono::steady_clock::duration left;
    int timeout;
  } cases[] = {
      {seconds(-5), 0},
      {seconds(0), 0},
      {std::chrono::microseconds(1500), 2},
      {seconds(3), 3000},
      {seconds(2147483), 2147483000},
      {seconds(2147484), INT_MAX},
      {seconds(shell::kMostSeconds), INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::PollTimeout(now + c.left, now), c.timeout) << c.left.count();
  }
}

TEST(ShellOptions, NamesTheArgumentAtFault) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--verbose"}, "unknown option: --verbose"},
      {{"--machine"}, "--machine needs a value"},
      {{"--snapshot", ""}, "--snapshot needs a value"},
      {{"--seconds", "ten"}, "--seconds needs a whole number from 0 to 2147483647, not \"ten\""},
      // Beyond what the run time's clock is meant to count: refused, not wrapped round.
      {{"--seconds", "10000000000"},
       "--seconds needs a whole number from 0 to 2147483647, not \"10000000000\""},
      {{"--seconds", "2147483648"},
       "--seconds needs a whole number from 0 to 2147483647, not \"2147483648\""},
      {{"--trace", "99999999999999999999"},
       "--trace needs a whole number of 0 or more, not \"99999999999999999999\""},
      {{"--trace", "-1"}, "--trace needs a whole number of 0 or more, not \"-1\""},
  };
  // Each case gets a fresh error string, so a message left by the case before can't pass for its
  // own.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
