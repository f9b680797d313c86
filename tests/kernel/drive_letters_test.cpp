// Automatic drive letters: a letter stays with its mount point through unmounts, new mounts and
// a different mount order at the next run.
#include "kernel/drive_letters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kernel/doscalls.h"
#include "kernel/drives_file.h"
#include "temp_dir.h"

namespace {

using pmhost::kernel::DriveLetterMap;
using pmhost::kernel::DriveLetters;

// "c=/ d=/home": the letters given, in order.
std::string Shown(const DriveLetterMap& letters) {
  std::string text;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (!letters[i]) continue;
    if (!text.empty()) text += ' ';
    text += static_cast<char>('a' + i);
    text += "=" + *letters[i];
  }
  return text;
}

TEST(DriveLetters, ALetterStaysWithItsMountPointForTheLifeOfTheProcess) {
  DriveLetters letters;
  EXPECT_EQ(Shown(letters.Assign({"/", "/home", "/data"})), "c=/ d=/home e=/data");
  // /home goes and a stick comes: the stick does not get /home's letter.
  EXPECT_EQ(Shown(letters.Assign({"/", "/data", "/media/stick"})), "c=/ e=/data f=/media/stick");
  // /home comes back, now after the stick in the table: it gets its own letter again.
  EXPECT_EQ(Shown(letters.Assign({"/", "/media/stick", "/data", "/home"})),
            "c=/ d=/home e=/data f=/media/stick");
  EXPECT_EQ(Shown(letters.Remembered()), "c=/ d=/home e=/data f=/media/stick");
}

TEST(DriveLetters, TheNextRunKeepsTheLettersWhateverTheMountOrder) {
  DriveLetters first;
  first.Assign({"/", "/home", "/data", "/media/stick"});
  const std::string saved = pmhost::kernel::FormatDriveLetters(first.Remembered());
  EXPECT_EQ(saved, "c = /\nd = /home\ne = /data\nf = /media/stick\n");

  DriveLetters next;
  next.Remember(pmhost::kernel::ParseDrivesFile(saved, "drive-letters").dirs);
  // The stick is not there; a new disk does not take its letter while others are free.
  EXPECT_EQ(Shown(next.Assign({"/", "/data", "/new", "/home"})), "c=/ d=/home e=/data g=/new");
  EXPECT_EQ(Shown(next.Remembered()), "c=/ d=/home e=/data f=/media/stick g=/new");
}

TEST(DriveLetters, EarlierRunsGiveWayWhenNoOtherLetterIsLeftButThisRunNever) {
  DriveLetterMap earlier;
  for (std::size_t i = 3; i < 26; ++i) earlier[i] = "/old" + std::to_string(i);
  // C: is the root file system's, whatever a damaged file says.
  earlier[2] = "/not-root";
  DriveLetters letters;
  letters.Remember(earlier);

  std::vector<std::string> mounts = {"/"};
  for (int i = 0; i < 23; ++i) mounts.push_back("/disk" + std::to_string(i));
  const DriveLetterMap given = letters.Assign(mounts);
  EXPECT_EQ(given[2], "/");
  EXPECT_EQ(given[3], "/disk0");
  EXPECT_EQ(given[25], "/disk22");

  // Every letter is taken in this process: a further disk gets none, even once others go.
  const DriveLetterMap later = letters.Assign({"/", "/one-too-many"});
  EXPECT_EQ(Shown(later), "c=/");
}

TEST(DriveLetters, MountPointsTheFileCannotHoldAreNotRemembered) {
  DriveLetters letters;
  letters.Assign({"/", "/mnt/a#b", "/mnt/with space"});
  EXPECT_EQ(pmhost::kernel::FormatDriveLetters(letters.Remembered()),
            "c = /\ne = /mnt/with space\n");
}

// The Linux machine keeps the letters in $PMSHELL_HOME and takes them up again at the next run.
TEST(DriveLetters, TheLinuxMachineRemembersItsLettersInItsHome) {
  TempDir home;
  const char* saved = getenv("PMSHELL_HOME");
  const std::string savedHome = saved != nullptr ? saved : "";
  setenv("PMSHELL_HOME", home.path().c_str(), 1);
  pmhost::SettleHomeDirectory(nullptr);
  // An earlier run gave Z: to a disk that is not mounted now.
  home.Write("drive-letters", "c = /\nz = /gone\n");
  pmhost::UseLinuxMachine();
  ULONG current = 0, logical = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&current, &logical), NO_ERROR);
  EXPECT_NE(logical & (1u << 2), 0u);
  EXPECT_EQ(logical & (1u << 25), 0u) << "a letter of an earlier run is not given to another";

  std::ifstream in(home / "drive-letters");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(text.str().starts_with("c = /\n")) << text.str();
  EXPECT_NE(text.str().find("z = /gone\n"), std::string::npos) << text.str();

  if (savedHome.empty()) {
    unsetenv("PMSHELL_HOME");
  } else {
    setenv("PMSHELL_HOME", savedHome.c_str(), 1);
  }
  pmhost::SettleHomeDirectory(nullptr);
  pmhost::UseLinuxMachine();
}

}  // namespace
