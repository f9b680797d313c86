// Whole files read and replaced without C++ streams: what a caller can tell apart (a file that is
// not there, one that opens but cannot be read), files longer than one read, and a replacement
// that either lands whole or leaves the old file as it was.
#include "kernel/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "temp_dir.h"

namespace {

using pmhost::kernel::ReadWholeFile;
using pmhost::kernel::WholeFileRead;
using pmhost::kernel::WriteFileReplacing;

TEST(WholeFile, ReadsEveryByteAndTellsAMissingFileFromAnUnreadableOne) {
  TempDir dir;
  // Longer than one read, with bytes a text reader might drop or change.
  std::string content(10000, 'x');
  content[0] = '\0';
  content[4096] = '\r';
  content.back() = '\n';
  const std::string file = dir.Write("big", content);
  std::string text = "stale";
  EXPECT_EQ(ReadWholeFile(file, &text), WholeFileRead::kRead);
  EXPECT_EQ(text, content);

  EXPECT_EQ(ReadWholeFile(dir.Write("empty", ""), &text), WholeFileRead::kRead);
  EXPECT_EQ(text, "");

  text = "stale";
  EXPECT_EQ(ReadWholeFile(dir / "missing", &text), WholeFileRead::kCannotOpen);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(text, "");

  // A folder opens but gives no bytes.
  text = "stale";
  EXPECT_EQ(ReadWholeFile(dir.MakeDir("folder"), &text), WholeFileRead::kCannotRead);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(text, "");
}

TEST(WholeFile, AReplacementMakesItsFolderAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string file = dir / "a/b/state";
  ASSERT_TRUE(WriteFileReplacing(file, "first\n"));
  ASSERT_TRUE(WriteFileReplacing(file, "second"));
  std::string text;
  ASSERT_EQ(ReadWholeFile(file, &text), WholeFileRead::kRead);
  EXPECT_EQ(text, "second");
  struct stat st;
  EXPECT_NE(stat((file + ".tmp").c_str(), &st), 0);
}

TEST(WholeFile, AFailedReplacementKeepsTheOldFile) {
  TempDir dir;
  // The target is a folder that is not empty, so the rename over it fails after the write.
  const std::string folder = dir.MakeDir("taken");
  dir.Write("taken/inside", "kept");
  EXPECT_FALSE(WriteFileReplacing(folder, "new"));
  std::string text;
  EXPECT_EQ(ReadWholeFile(dir / "taken/inside", &text), WholeFileRead::kRead);
  EXPECT_EQ(text, "kept");
  struct stat st;
  EXPECT_NE(stat((folder + ".tmp").c_str(), &st), 0);

  // A folder that cannot be made: a file stands where it would go.
  dir.Write("plain", "x");
  EXPECT_FALSE(WriteFileReplacing(dir / "plain/state", "new"));
}

}  // namespace
