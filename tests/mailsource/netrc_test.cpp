// Which netrc file applies and when it is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "mail/netrc_file.h"
#include "source_fixture.h"

namespace {

// Checks which path NetrcPath takes from the environment and how CheckNetrcFile judges a file by
// its kind and permission bits. The path test changes NETRC and HOME for the whole process, so the
// fixture holds a SavedEnvironment that puts both back when it is destroyed. The permission test
// makes its files under root_, the temporary folder that the base fixture removes.
class NetrcTest : public sourcetest::DriveTest {
 protected:
  sourcetest::SavedEnvironment saved_{"NETRC", "HOME"};
};

TEST_F(NetrcTest, NetrcBeforeHome) {
  setenv("HOME", "/home/someone", 1);
  unsetenv("NETRC");
  EXPECT_EQ(NetrcPath(), "/home/someone/.netrc");
  setenv("NETRC", "", 1);
  EXPECT_EQ(NetrcPath(), "/home/someone/.netrc");
  // With both variables set NETRC wins, and its value is the file itself: no "/.netrc" is added.
  setenv("NETRC", "/elsewhere/netrc", 1);
  EXPECT_EQ(NetrcPath(), "/elsewhere/netrc");
}

TEST_F(NetrcTest, OnlyAFileThatItsOwnerAloneCanReadIsUsed) {
  const std::string secret = "machine host login me password hunter2\n";
  struct Case {
    const char* name;
    mode_t mode;  // 0: not made
    bool folder;
    NetrcState want;
    const char* errorHas;
  };
  const Case cases[] = {
      {"owner only", 0600, false, NetrcState::Usable, ""},
      {"owner read only", 0400, false, NetrcState::Usable, ""},
      {"missing", 0, false, NetrcState::Absent, ""},
      {"group can read", 0640, false, NetrcState::Refused, "can be read by others"},
      {"all can read", 0644, false, NetrcState::Refused, "can be read by others"},
      {"a folder", 0700, true, NetrcState::Refused, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (root_ / c.name).string();
    if (c.folder) {
      sourcetest::fs::create_directory(path);
    } else if (c.mode != 0) {
      std::ofstream(path) << secret;
    }
    // The stream creates the file with bits cut by the umask, so chmod sets the exact mode, after
    // the text is written.
    if (c.mode != 0) chmod(path.c_str(), c.mode);
    std::string error;
    EXPECT_EQ(CheckNetrcFile(path, &error), c.want);
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
    if (c.want == NetrcState::Refused) {
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    EXPECT_EQ(error.find("hunter2"), std::string::npos);
  }
}

}  // namespace
