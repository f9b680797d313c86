// A kernel file kept open and read again from its start: the text is always whole, however long
// the file grows, and follows the file when it shrinks.
#include "kernel/proc_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace {

using pmhost::kernel::ProcFile;

void Rewrite(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

TEST(ProcFile, ReadsTheWholeTextAsTheFileGrowsAndShrinks) {
  TempDir dir;
  const std::string path = dir.Write("stat", "cpu 1 2 3\n");
  ProcFile file(path);
  EXPECT_EQ(file.Read(), "cpu 1 2 3\n");

  // Several times any first buffer, with the last line the one a cut read would lose.
  std::string large;
  for (int i = 0; i < 3000; ++i) large += "cpu" + std::to_string(i) + " 1 2 3\n";
  large += "last 9\n";
  Rewrite(path, large);
  EXPECT_EQ(file.Read(), large);

  Rewrite(path, "short\n");
  EXPECT_EQ(file.Read(), "short\n");

  EXPECT_EQ(ProcFile(dir / "missing").Read(), "");
}

}  // namespace
