// pmshell with the real class library watching an IMAP mailbox: mail waiting on the server makes
// the clock window play the notice at the next minute, and the password, which comes from a
// netrc file, appears nowhere.
#include <signal.h>

#include "imap_process_fixture.h"

namespace mailprocess {
namespace {

class ImapProcessTest : public ImapShellTest {};

TEST_F(ImapProcessTest, MailOnTheServerPlaysTheNotice) {
  InstallWatching(WATCH_MAIL);
  server_.Deliver("message1");
  testing_process::Process shell({bin_ + "/pmshell", "--headless"}, root_.path(), ImapEnv());
  // The watcher's first answer, then the minute's look that reads it.
  ASSERT_TRUE(shell.ReadErrorUntil("UNSEEN 1"));
  NextMinute();
  EXPECT_TRUE(shell.ReadErrorUntil("looked at the mailbox: the notice shows"));
  shell.Signal(SIGTERM);
  const auto result = shell.Finish();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err.find(imaptest::kPassword), std::string::npos) << result.err;
  const std::string saved = ReadText(root_ / "lumaris/wplumars.cfg");
  EXPECT_EQ(saved.substr(34, Url().size()), Url());
  EXPECT_EQ(saved.find(imaptest::kPassword), std::string::npos);
  EXPECT_NE(IntegerAt(saved, 30), 0) << "the seen UIDVALIDITY, one lower";
}

}  // namespace
}  // namespace mailprocess
