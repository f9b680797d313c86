// pmshell with the real class library and its animation file: a mailbox with mail in it makes
// the clock window play the notice, and the shell's end, while the notice shows, saves the seen
// values one lower so that it comes back at the next start.
#include <signal.h>

#include "mail_pictures.h"
#include "process_fixture.h"

namespace mailprocess {
namespace {

class MailProcessTest : public ShellTest {
 protected:
  // Runs the shell until it writes `line` under the mail trace, ends it, and answers the seal
  // pels of its last picture.
  int RunShellUntil(const std::string& line) {
    const std::string shot = root_ / "shot.png";
    auto env = Env();
    env["PMSHELL_TRACE"] = "mail";
    testing_process::Process shell({bin_ + "/pmshell", "--headless", "--snapshot", shot},
                                   root_.path(), env);
    EXPECT_TRUE(shell.ReadErrorUntil(line));
    shell.Signal(SIGTERM);
    auto result = shell.Finish();
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return SealPels(shot);
  }
};

// The clock is off, so nothing but the notice draws into the clock window.
TEST_F(MailProcessTest, NewMailPlaysTheNoticeAndItOutlivesTheShell) {
  Install(WATCH_MAIL);
  WriteMailbox(5000);
  // The envelope lies still, its seal showing, once it has flown in.
  const std::string landed = "frame " + std::to_string(flm::FLIGHT_FRAMES + 1) + " is shown";
  EXPECT_GT(RunShellUntil(landed), 20) << "the envelope and its seal show";
  const std::string saved = ReadText(root_ / "lumaris/wplumars.cfg");
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(SETTINGS_FILE_SIZE));
  EXPECT_EQ(IntegerAt(saved, 26), 4999) << "seen size one lower";
  EXPECT_EQ(IntegerAt(saved, 30), kMailTime - 1) << "seen time one lower";
}

TEST_F(MailProcessTest, EmptyMailboxShowsNoNotice) {
  Install(WATCH_MAIL);
  WriteMailbox(0);
  EXPECT_EQ(RunShellUntil(": no notice"), 0);
  const std::string saved = ReadText(root_ / "lumaris/wplumars.cfg");
  EXPECT_EQ(IntegerAt(saved, 26), 0);
  EXPECT_EQ(IntegerAt(saved, 30), kMailTime);
}

}  // namespace
}  // namespace mailprocess
