// Whole files read and replaced without C++ streams: what a caller can tell apart (a file that is
// not there, one that opens but cannot be read, one that is refused), files longer than one read,
// and a replacement that either lands whole or leaves the old file as it was.
#include "kernel/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "temp_dir.h"
#include "testclass/odd_files.h"

namespace {

using pmhost::kernel::kTextFileLimit;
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
  EXPECT_EQ(ReadWholeFile(file, &text, kTextFileLimit), WholeFileRead::kRead);
  EXPECT_EQ(text, content);

  EXPECT_EQ(ReadWholeFile(dir.Write("empty", ""), &text, kTextFileLimit), WholeFileRead::kRead);
  EXPECT_EQ(text, "");

  text = "stale";
  EXPECT_EQ(ReadWholeFile(dir / "missing", &text, kTextFileLimit), WholeFileRead::kCannotOpen);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(text, "");
}

// What is not a regular file, or is larger than the reader's limit, is refused without waiting
// and without asking for its size in memory, and the message names it.
TEST(WholeFile, RefusesWhatIsNotARegularFileOrIsTooLarge) {
  TempDir dir;
  ASSERT_TRUE(testing_files::MakeFifo(dir / "fifo"));
  const bool grown = testing_files::MakeHugeSparseFile(dir / "sparse");
  dir.Write("exactly", std::string(100, 'x'));
  dir.Write("one more", std::string(101, 'x'));
  dir.MakeDir("folder");

  const struct {
    const char* name;
    std::size_t limit;
    WholeFileRead outcome;
    std::string refusal;
  } cases[] = {
      {"fifo", kTextFileLimit, WholeFileRead::kRefused, "fifo: not a regular file; not read"},
      {"folder", kTextFileLimit, WholeFileRead::kRefused, "folder: not a regular file; not read"},
      {"sparse", kTextFileLimit, WholeFileRead::kRefused, "sparse: larger than 1 MiB; not read"},
      {"one more", 100, WholeFileRead::kRefused, "one more: larger than 100 bytes; not read"},
      {"exactly", 100, WholeFileRead::kRead, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "sparse" && !grown) continue;
    std::string text = "stale", refusal;
    EXPECT_EQ(ReadWholeFile(dir / c.name, &text, c.limit, &refusal), c.outcome);
    EXPECT_EQ(refusal, c.refusal.empty() ? "" : dir / c.refusal);
    EXPECT_EQ(text.size(), c.outcome == WholeFileRead::kRead ? 100u : 0u);
  }

  // Without a taker the message goes to standard error.
  std::string text;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadWholeFile(dir / "fifo", &text, kTextFileLimit), WholeFileRead::kRefused);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(dir / "fifo: not a regular file; not read\n"), std::string::npos) << said;
}

TEST(WholeFile, AReplacementMakesItsFolderAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string file = dir / "a/b/state";
  ASSERT_TRUE(WriteFileReplacing(file, "first\n"));
  ASSERT_TRUE(WriteFileReplacing(file, "second"));
  std::string text;
  ASSERT_EQ(ReadWholeFile(file, &text, kTextFileLimit), WholeFileRead::kRead);
  EXPECT_EQ(text, "second");
  struct stat st;
  EXPECT_NE(stat((file + ".tmp").c_str(), &st), 0);
}

// The folder and the file are the user's alone whatever the umask, and a temporary file that
// someone replaced by a link is removed, never written through.
TEST(WholeFile, AReplacementIsPrivateAndNeverWritesThroughALink) {
  TempDir dir;
  const std::string victim = dir.Write("victim", "untouched");
  const std::string file = dir / "home/state";
  const mode_t umask = ::umask(0);
  ASSERT_TRUE(WriteFileReplacing(file, "first"));
  ASSERT_EQ(symlink(victim.c_str(), (file + ".tmp").c_str()), 0);
  const bool replaced = WriteFileReplacing(file, "second");
  ::umask(umask);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(ReadWhole(file), "second");
  EXPECT_EQ(ReadWhole(victim), "untouched");
  struct stat st;
  ASSERT_EQ(stat((dir / "home").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_NE(lstat((file + ".tmp").c_str(), &st), 0);
}

TEST(WholeFile, AFailedReplacementKeepsTheOldFile) {
  TempDir dir;
  // The target is a folder that is not empty, so the rename over it fails after the write.
  const std::string folder = dir.MakeDir("taken");
  dir.Write("taken/inside", "kept");
  EXPECT_FALSE(WriteFileReplacing(folder, "new"));
  std::string text;
  EXPECT_EQ(ReadWholeFile(dir / "taken/inside", &text, kTextFileLimit), WholeFileRead::kRead);
  EXPECT_EQ(text, "kept");
  struct stat st;
  EXPECT_NE(stat((folder + ".tmp").c_str(), &st), 0);

  // A folder that cannot be made: a file stands where it would go.
  dir.Write("plain", "x");
  EXPECT_FALSE(WriteFileReplacing(dir / "plain/state", "new"));
}

}  // namespace
