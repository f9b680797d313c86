#include "shell/shell_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::optional<shell::ShellOptions> Parse(std::vector<const char*> args, std::string* error) {
  args.insert(args.begin(), "pmshell");
  return shell::ParseShellOptions(static_cast<int>(args.size()), args.data(), error);
}

TEST(ShellOptions, ReadsEveryOption) {
  std::string error;
  auto options = Parse(
      {"--headless", "--machine", "m.ini", "--seconds", "3", "--snapshot", "s.png", "--trace", "1"},
      &error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->machineFile, "m.ini");
  EXPECT_EQ(options->seconds, 3);
  EXPECT_EQ(options->snapshotFile, "s.png");
  EXPECT_EQ(options->traceLevel, 1);
  auto defaults = Parse({}, &error);
  ASSERT_TRUE(defaults);
  EXPECT_FALSE(defaults->headless);
  EXPECT_EQ(defaults->seconds, -1);
  EXPECT_EQ(defaults->traceLevel, 0);
}

TEST(ShellOptions, TakesTheLongestRunTime) {
  std::string error;
  auto options = Parse({"--seconds", "2147483647"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->seconds, shell::kMostSeconds);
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
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
