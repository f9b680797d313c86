// The trust file that an IMAP session names: the system's bundle as it is, or a private copy with
// LUMARIS_MAIL_CA's certificates added.
#include "mail/mail_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "source_fixture.h"

namespace {

namespace fs = std::filesystem;

// Checks which file MailTrust names after Make, and what becomes of that file when the object is
// destroyed. The fixture writes a small system bundle and a private CA file and points
// XDG_RUNTIME_DIR at an empty folder, where the combined copy is expected. LUMARIS_MAIL_CA, set or
// unset by each test before Make, decides between the bundle itself, a copy and a refusal.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class MailTrustTest : public sourcetest::DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    runtime_ = root_ / "runtime";
    fs::create_directories(runtime_);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    system_ = root_ / "system.pem";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // Make reads it.
    std::ofstream(system_) << "SYSTEM CERTIFICATES\n";
    extra_ = root_ / "private.pem";
    std::ofstream(extra_) << "PRIVATE CA\n";
  }
  // Names the variables that these tests change; a test that changes another one should add it
  // here.
  sourcetest::SavedEnvironment saved_{"LUMARIS_MAIL_CA", "XDG_RUNTIME_DIR"};
  fs::path runtime_, system_, extra_;
};

TEST_F(MailTrustTest, WithoutAPrivateCaTheSystemBundleIsNamedAsItIs) {
  unsetenv("LUMARIS_MAIL_CA");
  {
    // The block ends the object's life, so that the check after it sees what the destructor did.
    MailTrust trust;
    std::string error;
    ASSERT_TRUE(trust.Make(system_, &error)) << error;
    EXPECT_EQ(trust.File(), system_.string());
    EXPECT_TRUE(trust.HoldsSystemStore());
  }
  EXPECT_TRUE(fs::exists(system_)) << "the system's bundle is never removed";
  // A system bundle that is not there is no error: Make succeeds and names no file.
  for (const std::string& missing : {std::string(), (root_ / "none.pem").string()}) {
    MailTrust trust;
    std::string error;
    ASSERT_TRUE(trust.Make(missing, &error)) << error;
    EXPECT_EQ(trust.File(), "") << "libcurl's own choice stands for '" << missing << "'";
    EXPECT_FALSE(trust.HoldsSystemStore());
  }
}

TEST_F(MailTrustTest, APrivateCaIsAddedInAFileOfTheOwnersThatGoesWithTheTrust) {
  setenv("LUMARIS_MAIL_CA", extra_.c_str(), 1);
  fs::path written;
  {
    MailTrust trust;
    std::string error;
    ASSERT_TRUE(trust.Make(system_, &error)) << error;
    written = trust.File();
    EXPECT_EQ(written.parent_path(), runtime_);
    // The extra line break between the parts keeps a bundle without a final newline from running
    // into the first private certificate.
    EXPECT_EQ(Contents(written), "SYSTEM CERTIFICATES\n\nPRIVATE CA\n");
    EXPECT_TRUE(trust.HoldsSystemStore());
    struct stat st {};
    ASSERT_EQ(stat(written.c_str(), &st), 0);
    // The mask leaves the permission bits, and 0600 lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(fs::exists(written));
}

TEST_F(MailTrustTest, APrivateCaThatCannotBeReadIsRefusedByName) {
  // A directory can be opened for reading on Linux, so a failed open alone would not catch this
  // case.
  const fs::path folder = root_ / "folder.pem";
  fs::create_directories(folder);
  struct Case {
    fs::path file;
    const char* errorHas;
  };
  const Case cases[] = {
      {root_ / "missing.pem", "cannot read LUMARIS_MAIL_CA's file "},
      {folder, "not a regular file"},
  };
  for (const Case& c : cases) {
    setenv("LUMARIS_MAIL_CA", c.file.c_str(), 1);
    MailTrust trust;
    std::string error;
    EXPECT_FALSE(trust.Make(system_, &error)) << c.file;
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
    EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
    EXPECT_EQ(trust.File(), "");
  }
  EXPECT_TRUE(fs::is_empty(runtime_)) << "nothing is left behind";
}

}  // namespace
