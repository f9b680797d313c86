// pmshell on a real X server watching an IMAP mailbox, used as a person would: mail waits on the
// server, the clock window plays the notice at the next minute, and a click on it ends it.
// GoogleTest and the server's fixture come before Xlib, whose macros (None, Bool) would break
// their names.
#include <gtest/gtest.h>
// clang-format off
#include "imap_process_fixture.h"
#include <X11/Xlib.h>
// clang-format on
#include <signal.h>

#include "clock_click.h"
#include "display/shown_windows.h"
#include "display/xvfb_server.h"

namespace mailprocess {
namespace {

class ImapXvfbTest : public ImapShellTest {};

TEST_F(ImapXvfbTest, MailOnTheServerPlaysTheNoticeAndAClickEndsIt) {
  XvfbServer xvfb;
  if (xvfb.name().empty()) GTEST_SKIP() << "no Xvfb";
  InstallWatching(SHOW_CLOCK | WATCH_MAIL);
  server_.Deliver("message1");
  auto env = ImapEnv();
  env["DISPLAY"] = xvfb.name();
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), env);
  ASSERT_TRUE(shell.ReadErrorUntil("UNSEEN 1\n"));
  NextMinute();
  ASSERT_TRUE(shell.ReadErrorUntil("the notice's frame 1 is shown"));

  XConnection x(xvfb.name());
  const ShownWindow drawer = WaitForTitle(x.get(), "the system Lumaris");
  ASSERT_NE(drawer.id, 0u);
  ASSERT_EQ(std::system(ClockClickCommand(xvfb.name(), drawer.id, "click 1").c_str()), 0);
  // Only a look after the click finds no notice: the mailbox has not changed.
  NextMinute();
  EXPECT_TRUE(shell.ReadErrorUntil("looked at the mailbox: no notice"));

  shell.Signal(SIGTERM);
  const auto result = shell.Finish();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // The click ended the notice, so the shell's end left the seen UIDVALIDITY as the server said.
  const std::size_t at = result.err.find("UIDVALIDITY ");
  ASSERT_NE(at, std::string::npos);
  const long uidValidity = std::stol(result.err.substr(at + 12));
  EXPECT_EQ(IntegerAt(ReadText(root_ / "lumaris/wplumars.cfg"), 30), uidValidity);
}

}  // namespace
}  // namespace mailprocess
