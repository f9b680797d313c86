/*
 * Runs the DOS file calls against a temporary folder that a machine file maps as drive C, and
 * compares their return codes with what is then on disk. The fixture builds the tree and switches
 * the process to the simulated machine before a test body runs, and its destructor switches back.
 * The tests go in through DOS names whose case often differs from the disk, and look at the
 * outcome through Linux paths with ReadWhole and std::filesystem.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "kernel/doscalls.h"
#include "temp_dir.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() {
    // The tree is written before the machine is chosen, because the machine file parser rejects a
    // dir that is not an existing directory.
    dir_.Write("c/Data/Old.TXT", "old contents");
    ReplaceFile(dir_ / "m.ini", "[drive c]\ndir = " + (dir_ / "c") + "\n");
    std::string error;
    // EXPECT, not ASSERT: a fatal assertion returns from its function, which googletest does not
    // allow in a constructor.
    EXPECT_TRUE(pmhost::UseSimulatedMachine((dir_ / "m.ini").c_str(), &error)) << error;
  }
  // The body of a destructor runs before the members are destroyed, so the process has left the
  // simulated drive by the time dir_ goes away.
  ~FilesTest() override { pmhost::UseLinuxMachine(); }

  // The mode passed in holds just the access bits; deny-none sharing is added here, and size,
  // attributes and extended attributes are left at zero or null.
  static APIRET Open(const char* name, ULONG flags, ULONG mode, HFILE* file, ULONG* action) {
    return DosOpen(name, file, action, 0, 0, flags, mode | OPEN_SHARE_DENYNONE, nullptr);
  }

  TempDir dir_;
};

// The cases share one tree and their order matters: new.txt must be absent until the create case
// makes it, and the replace case empties Old.TXT, so no later case can ask for the old contents.
TEST_F(FilesTest, OpenActionsFollowTheFlags) {
  constexpr ULONG kOpen = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
  constexpr ULONG kCreate = OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
  constexpr ULONG kReplace = OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
  struct Case {
    const char* name;
    ULONG flags;
    APIRET rc;
    // Compared just when rc is NO_ERROR, so the zero in the failing rows is a filler.
    ULONG action;
    const char* contentAfter;  // of c/Data/Old.TXT; null: unchanged is not asked
  } cases[] = {
      {"c:\\data\\old.txt", kOpen, NO_ERROR, FILE_EXISTED, "old contents"},
      {"c:\\data\\missing.txt", kOpen, ERROR_FILE_NOT_FOUND, 0, nullptr},
      {"c:\\nodir\\missing.txt", kOpen, ERROR_PATH_NOT_FOUND, 0, nullptr},
      {"c:\\data\\old.txt", kCreate, ERROR_OPEN_FAILED, 0, "old contents"},
      {"c:\\data\\new.txt", kCreate, NO_ERROR, FILE_CREATED, nullptr},
      {"c:\\data\\OLD.txt", kReplace, NO_ERROR, FILE_TRUNCATED, ""},
      {"c:\\data", kOpen, ERROR_ACCESS_DENIED, 0, nullptr},
      {"c:\\data\\x", 0, ERROR_INVALID_PARAMETER, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Left unset on purpose of the flow below: it is read after a successful open and not
    // otherwise.
    HFILE file;
    ULONG action = 0;
    EXPECT_EQ(Open(c.name, c.flags, OPEN_ACCESS_READWRITE, &file, &action), c.rc) << c.name;
    if (c.rc == NO_ERROR) {
      EXPECT_EQ(action, c.action) << c.name;
      EXPECT_EQ(DosClose(file), NO_ERROR);
    }
    // Read after the close and also after failed opens, which shows that a refused create left the
    // existing file whole.
    if (c.contentAfter != nullptr) {
      EXPECT_EQ(ReadWhole(dir_ / "c/Data/Old.TXT"), c.contentAfter) << c.name;
    }
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "c/Data/new.txt"));  // the case given
}

TEST_F(FilesTest, WrittenBytesReadBackUnchanged) {
  // The length is given because a string built from the bare literal would stop at the zero byte
  // after 10 characters; the full data is 6 + 4 + 1 + 4 + 1 = 16 bytes.
  const std::string bytes("line\r\nwith\0zero\n", 16);
  HFILE file;
  ULONG action = 0, done = 0;
  ASSERT_EQ(Open("c:\\data\\bytes.bin", OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                 OPEN_ACCESS_WRITEONLY, &file, &action),
            NO_ERROR);
  ASSERT_EQ(DosWrite(file, bytes.data(), static_cast<ULONG>(bytes.size()), &done), NO_ERROR);
  EXPECT_EQ(done, bytes.size());
  ASSERT_EQ(DosClose(file), NO_ERROR);

  // Opened again under an upper-case name, so this must find the file created as bytes.bin.
  ASSERT_EQ(
      Open("c:\\DATA\\BYTES.BIN", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, &file, &action),
      NO_ERROR);
  char buffer[64];
  // The buffer holds 64 bytes and the file 16: a short read is a success, and the count in done
  // tells where the data ends.
  ASSERT_EQ(DosRead(file, buffer, sizeof buffer, &done), NO_ERROR);
  EXPECT_EQ(std::string(buffer, done), bytes);
  EXPECT_EQ(DosWrite(file, "x", 1, &done), ERROR_WRITE_FAULT);  // opened for reading
  ASSERT_EQ(DosClose(file), NO_ERROR);

  FILESTATUS3L status;
  ASSERT_EQ(DosQueryPathInfo("c:\\data\\bytes.bin", FIL_STANDARDL, &status, sizeof status),
            NO_ERROR);
  EXPECT_EQ(status.cbFile, bytes.size());
  EXPECT_EQ(status.attrFile, 0u);
  EXPECT_GT(status.lastWriteTime, 0);
  ASSERT_EQ(DosQueryPathInfo("c:\\data", FIL_STANDARDL, &status, sizeof status), NO_ERROR);
  EXPECT_EQ(status.attrFile, FILE_DIRECTORY);
  EXPECT_EQ(DosQueryPathInfo("c:\\data\\none", FIL_STANDARDL, &status, sizeof status),
            ERROR_FILE_NOT_FOUND);
  // The file exists, so the size of 4, too small for the structure, is what causes the error.
  EXPECT_EQ(DosQueryPathInfo("c:\\data\\bytes.bin", FIL_STANDARDL, &status, 4),
            ERROR_BUFFER_OVERFLOW);
}

// The full name is that of the file a link leads to, in the spelling on disk and with an
// upper-case drive letter, whichever case the caller used.
TEST_F(FilesTest, TheFullNameFollowsSymbolicLinks) {
  std::filesystem::create_symlink("Data/Old.TXT", dir_.path() / "c/link");
  char name[64];
  ASSERT_EQ(DosQueryPathInfo("c:\\LINK", FIL_QUERYFULLNAME, name, sizeof name), NO_ERROR);
  EXPECT_STREQ(name, "C:\\Data\\Old.TXT");
  ASSERT_EQ(DosQueryPathInfo("c:\\data\\old.txt", FIL_QUERYFULLNAME, name, sizeof name), NO_ERROR);
  EXPECT_STREQ(name, "C:\\Data\\Old.TXT");
  // The answer takes 15 characters and a terminator, 16 bytes in all, so 8 cannot hold it.
  EXPECT_EQ(DosQueryPathInfo("c:\\link", FIL_QUERYFULLNAME, name, 8), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(DosQueryPathInfo("c:\\none", FIL_QUERYFULLNAME, name, sizeof name),
            ERROR_FILE_NOT_FOUND);
  // A link to a place that no drive holds has no OS/2 name.
  std::filesystem::create_symlink("/", dir_.path() / "c/outside");
  EXPECT_EQ(DosQueryPathInfo("c:\\outside", FIL_QUERYFULLNAME, name, sizeof name),
            ERROR_PATH_NOT_FOUND);
}

// A write follows a symbolic link only where nobody else could have put it: in a folder that
// only its owner can write, owned by this user or root. Elsewhere the write is refused and the
// file that the link leads to stays as it was; reading through the link is not affected.
TEST_F(FilesTest, WritesFollowOnlyLinksThatNobodyElseCouldHavePut) {
  const struct {
    const char* name;
    // Set with chmod below. 0775 adds write for the group, 0757 write for others; 01777 shows that
    // the sticky bit does not make a shared folder acceptable.
    mode_t folderMode;
    bool otherOwner;  // the folder belongs to another user (only root can arrange that)
    bool followed;
  } cases[] = {
      {"folder of our own", 0755, false, true},
      {"writable by the group", 0775, false, false},
      {"writable by all", 0757, false, false},
      {"shared with the sticky bit", 01777, false, false},
      {"another user's folder", 0755, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Giving a folder to another user needs root; without it this case is passed over and the
    // others still count.
    if (c.otherOwner && geteuid() != 0) continue;
    const std::filesystem::path links = dir_.path() / "c/Links";
    // Links is rebuilt for each case to drop the mode and owner of the last one, and the victim is
    // rewritten because a followed write has replaced its contents.
    std::filesystem::remove_all(links);
    dir_.Write("c/Data/Victim.TXT", "victim");
    std::filesystem::create_directory(links);
    // A relative link is resolved from the folder that holds it, so this leads from c/Links to
    // c/Data/Victim.TXT.
    std::filesystem::create_symlink("../Data/Victim.TXT", links / "settings");
    // create_directory is subject to the umask and chmod is not, so the mode under test is exact.
    ASSERT_EQ(chmod(links.c_str(), c.folderMode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(chown(links.c_str(), 4242, 4242), 0);
    }

    std::string target;
    // Asked before the open, and expected to reach the same verdict: both succeed or both answer
    // access denied.
    const APIRET query = pmhost::QueryReplaceTarget("c:\\links\\settings", &target);
    HFILE file;
    ULONG action = 0, done = 0;
    const APIRET open = Open("c:\\links\\settings", OPEN_ACTION_REPLACE_IF_EXISTS,
                             OPEN_ACCESS_WRITEONLY, &file, &action);
    if (open == NO_ERROR) {
      EXPECT_EQ(DosWrite(file, "new", 3, &done), NO_ERROR);
      EXPECT_EQ(DosClose(file), NO_ERROR);
    }
    if (c.followed) {
      EXPECT_EQ(query, NO_ERROR);
      EXPECT_EQ(target, "C:\\Data\\Victim.TXT");
      EXPECT_EQ(open, NO_ERROR);
      EXPECT_EQ(ReadWhole(dir_ / "c/Data/Victim.TXT"), "new");
    } else {
      EXPECT_EQ(query, ERROR_ACCESS_DENIED);
      EXPECT_EQ(open, ERROR_ACCESS_DENIED);
      // The open asks for replacement, so a check made after truncating would show up here as an
      // empty file.
      EXPECT_EQ(ReadWhole(dir_ / "c/Data/Victim.TXT"), "victim");
      // A refusal must also leave the link itself, not put a plain file in its place.
      EXPECT_TRUE(std::filesystem::is_symlink(links / "settings"));
    }
    ASSERT_EQ(Open("c:\\links\\settings", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, &file,
                   &action),
              NO_ERROR);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    chmod(links.c_str(), 0755);
  }
  // A file that is not there yet is its own target.
  std::string target;
  // The folder part takes its spelling from the disk, DATA becoming Data, while the last part
  // stays as the caller wrote it.
  EXPECT_EQ(pmhost::QueryReplaceTarget("c:\\DATA\\new.cfg", &target), NO_ERROR);
  EXPECT_EQ(target, "C:\\Data\\new.cfg");
}

// The first handle must stay refused after a second open, or a late read or close through it would
// reach a file that belongs to someone else. Closing the second one successfully at the end shows
// that the stale close did not touch it.
TEST_F(FilesTest, AClosedHandleIsRefusedEvenWhenItsSlotIsReused) {
  HFILE first, second;
  ULONG action = 0, done = 0;
  ASSERT_EQ(
      Open("c:\\data\\old.txt", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, &first, &action),
      NO_ERROR);
  ASSERT_EQ(DosClose(first), NO_ERROR);
  ASSERT_EQ(
      Open("c:\\data\\old.txt", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, &second, &action),
      NO_ERROR);
  char buffer[4];
  EXPECT_NE(first, second);
  EXPECT_EQ(DosRead(first, buffer, sizeof buffer, &done), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosClose(first), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosRead(HFILE{12345}, buffer, sizeof buffer, &done), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosClose(second), NO_ERROR);
}

// Moving onto an existing name replaces that file's contents and keeps its spelling: TARGET.TXT is
// asked for and target.txt holds the result. The source is then gone, so moving it again finds no
// file.
TEST_F(FilesTest, MoveReplacesTheTargetAndDeleteRemoves) {
  dir_.Write("c/Data/target.txt", "target");
  ASSERT_EQ(DosMove("c:\\data\\old.txt", "c:\\data\\TARGET.TXT"), NO_ERROR);
  EXPECT_EQ(ReadWhole(dir_ / "c/Data/target.txt"), "old contents");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c/Data/Old.TXT"));
  EXPECT_EQ(DosMove("c:\\data\\old.txt", "c:\\data\\x.txt"), ERROR_FILE_NOT_FOUND);

  // DosDelete is for files; a directory is refused and stays.
  EXPECT_EQ(DosDelete("c:\\data"), ERROR_ACCESS_DENIED);
  ASSERT_EQ(DosDelete("c:\\data\\target.txt"), NO_ERROR);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c/Data/target.txt"));
  EXPECT_EQ(DosDelete("c:\\data\\target.txt"), ERROR_FILE_NOT_FOUND);
}

}  // namespace
