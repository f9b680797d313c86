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
  auto defaults = Parse({}, &error);
  ASSERT_TRUE(defaults);
  EXPECT_FALSE(defaults->headless);
  EXPECT_EQ(defaults->seconds, -1);
  EXPECT_EQ(defaults->traceLevel, 0);
  EXPECT_FALSE(defaults->summary);
}

TEST(ShellOptions, NamesTheArgumentAtFault) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--verbose"}, "unknown option: --verbose"},
      {{"--machine"}, "--machine needs a value"},
      {{"--snapshot", ""}, "--snapshot needs a value"},
      {{"--seconds", "ten"}, "--seconds needs a whole number of 0 or more, not \"ten\""},
      {{"--trace", "-1"}, "--trace needs a whole number of 0 or more, not \"-1\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
