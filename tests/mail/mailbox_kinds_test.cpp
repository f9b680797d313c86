// The minute's look at the other kinds of mailbox than a file: a Maildir folder, whose new/ is
// listed, and an address that is no IMAP address at all. The notice rules and the seen values'
// road through a detach and a restart are the file's.
#include <gtest/gtest.h>

#include "mail_fixture.h"

namespace mailtest {
namespace {

class MaildirWatchTest : public MailTest {
 protected:
  void SetUp() override {
    MailTest::SetUp();
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(Maildir() / sub);
    SetMailFile("c:\\mail\\Maildir");
  }
  static fs::path Maildir() { return Drive('c') / "mail" / "Maildir"; }
  static void Deliver(const std::string& name) {
    std::ofstream(Maildir() / "new" / name) << "Subject: " << name << "\r\n";
  }
  static void Read(const std::string& name) {
    fs::rename(Maildir() / "new" / name, Maildir() / "cur" / (name + ":2,S"));
  }
};

// Each step changes the folder (or clicks the notice away) and takes the next minute's look.
TEST_F(MaildirWatchTest, NoticeFollowsNewFolder) {
  using Change = void (*)(const std::string&);
  const Change deliver = Deliver;
  const Change read = Read;
  const Change look = [](const std::string&) {};
  const Change click = [](const std::string&) { MailClockClicked(); };
  const Change removeNew = [](const std::string&) { fs::remove_all(Maildir() / "new"); };
  const Change makeNew = [](const std::string&) { fs::create_directories(Maildir() / "new"); };
  struct Step {
    Change change;
    const char* name;
    bool active;  // after the look
    LLONG seenSize;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a message appears in new/, then moves to cur/",
       {{look, "", false, 0}, {deliver, "1.a", true, 1}, {read, "1.a", false, 0}}},
      {"new/ vanishes", {{deliver, "1.a", true, 1}, {removeNew, "", false, 0}}},
      {"one of two read: the notice stays",
       {{deliver, "1.a", true, 1}, {deliver, "2.a", true, 2}, {read, "1.a", true, 1}}},
      {"mail arrives after the notice was clicked away",
       {{deliver, "1.a", true, 1},
        {click, "", false, 1},
        {look, "", false, 1},
        {deliver, "2.a", true, 2}}},
      {"new/ made again with a message",
       {{removeNew, "", false, 0}, {makeNew, "", false, 0}, {deliver, "1.a", true, 1}}},
      {"a dot file is no message", {{deliver, ".hidden", false, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    for (const char* sub : {"new", "cur"}) {
      fs::remove_all(Maildir() / sub);
      fs::create_directories(Maildir() / sub);
    }
    for (const Step& step : c.steps) {
      SCOPED_TRACE(static_cast<int>(&step - c.steps.data()));
      step.change(step.name);
      if (step.change != click) CheckMailFile();
      EXPECT_EQ(Active(), step.active);
      // Without new/ the folder is no Maildir: its look is a file's, of a folder's size 0.
      EXPECT_EQ(Settings.mailSeenSize.load(), step.seenSize);
    }
  }
}

// A detach while a notice shows lowers the seen values; a restart reads them from the settings
// file, and the unchanged folder starts the notice again. A dismissed notice stays away.
TEST_F(MaildirWatchTest, UndismissedNoticeComesBackAfterARestart) {
  Deliver("1.a");
  CheckMailFile();
  ASSERT_TRUE(Active());
  EndMailNoticeForDetach();
  Restart();
  CheckMailFile();
  EXPECT_TRUE(Active()) << "undismissed";
  MailClockClicked();
  Restart();
  CheckMailFile();
  EXPECT_FALSE(Active()) << "dismissed";
  Deliver("2.a");
  CheckMailFile();
  EXPECT_TRUE(Active()) << "new mail after the restart";
}

// An address that is no IMAP address is a mailbox that is not there: a notice ends, and the
// reason is said once, without the password that was typed into it.
TEST_F(MailTest, MalformedImapAddressEndsTheNoticeAndSaysWhyOnce) {
  WriteMailbox(5000, 1797400000);
  CheckMailFile();
  ASSERT_TRUE(Active());
  Settings.mailSeenTime = 7;
  SetMailFile("imaps://me:secret@/INBOX");
  testing::internal::CaptureStderr();
  CheckMailFile();
  EXPECT_FALSE(Active());
  EXPECT_EQ(Settings.mailSeenTime.load(), 0);
  CheckMailFile();
  const std::string said = testing::internal::GetCapturedStderr();
  const std::size_t first = said.find("holds a password");
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("holds a password", first + 1), std::string::npos) << said;
  EXPECT_EQ(said.find("secret"), std::string::npos) << said;
}

// A password typed into the field is left out of the settings when the page is taken.
TEST_F(MailTest, PasswordTypedIntoTheFieldIsLeftOut) {
  Settings.flags = SHOW_CLOCK;  // not watching: no watcher starts
  SetMailFile("imaps://me:secret@mail.example.org/INBOX");
  testing::internal::CaptureStderr();
  FollowMailboxSettings();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(Settings.mailFile, "imaps://me@mail.example.org/INBOX");
  EXPECT_NE(said.find("held a password"), std::string::npos) << said;
  EXPECT_EQ(said.find("secret"), std::string::npos) << said;
}

}  // namespace
}  // namespace mailtest
