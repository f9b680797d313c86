// pmshell on a real X server, used as a person would: mail waits in the mailbox, the clock window
// plays the notice, a double click on it ends the notice and starts the mail reader (a script
// that writes where it runs) in its own directory.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "clock_click.h"
#include "display/shown_windows.h"
#include "display/xvfb_server.h"
#include "process_fixture.h"

namespace mailprocess {
namespace {

class MailXvfbTest : public ShellTest {};

// What a writer put into the FIFO within `timeoutMs`; empty when nothing came.
std::string ReadFifo(const std::string& fifo, int timeoutMs) {
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  std::string text;
  pollfd p{fd, POLLIN, 0};
  char buffer[4096];
  while (poll(&p, 1, timeoutMs) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    if (n <= 0 || text.back() == '\n') break;
  }
  close(fd);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST_F(MailXvfbTest, DoubleClickOnTheNoticeStartsTheReaderInItsDirectory) {
  XvfbServer xvfb;
  if (xvfb.name().empty()) GTEST_SKIP() << "no Xvfb";
  const std::string fifo = root_ / "where";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteText(root_ / "Reader/reader.sh", "#!/bin/sh\npwd -P > '" + fifo + "'\n");
  fs::permissions(root_ / "Reader/reader.sh", fs::perms::owner_all);
  Install(SHOW_CLOCK | WATCH_MAIL | START_READER, "c:\\reader\\reader.sh");
  WriteMailbox(5000);

  auto env = Env();
  env["DISPLAY"] = xvfb.name();
  env["PMSHELL_TRACE"] = "mail";
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), env);
  // The notice starts at the update loop's first look at the mailbox; a double click before it
  // would only open nothing, so the person waits for the envelope.
  ASSERT_TRUE(shell.ReadErrorUntil("the notice's frame 1 is shown"));
  XConnection x(xvfb.name());
  const ShownWindow drawer = WaitForTitle(x.get(), "the system Lumaris");
  ASSERT_NE(drawer.id, 0u);
  const std::string click =
      ClockClickCommand(xvfb.name(), drawer.id, "click --repeat 2 --delay 20 1");
  ASSERT_EQ(std::system(click.c_str()), 0);
  EXPECT_EQ(ReadFifo(fifo, 60000), fs::canonical(root_ / "Reader").string());

  shell.Signal(SIGTERM);
  const auto result = shell.Finish();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // The click ended the notice, so the shell's end did not lower the seen values.
  const std::string saved = ReadText(root_ / "lumaris/wplumars.cfg");
  EXPECT_EQ(IntegerAt(saved, 26), 5000);
  EXPECT_EQ(IntegerAt(saved, 30), kMailTime);
}

}  // namespace
}  // namespace mailprocess
