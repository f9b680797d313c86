// The clock window's clicks on a notice, and the mail reader they may start: in its own
// directory, with the current drive and both drives' directories given back afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "mail/mail_notice.h"
#include "mail_fixture.h"
#include "pm/testing_hooks.h"

namespace mailtest {
namespace {

class ClickTest : public MailTest {
 protected:
  void Click(bool dbl) {
    // A double click arrives as a click, then the double click.
    pmhost::InjectButtonAt(ClockWindow, 1, true, 5, 5, clock_);
    pmhost::InjectButtonAt(ClockWindow, 1, false, 5, 5, clock_ + 10);
    if (dbl) {
      pmhost::InjectButtonAt(ClockWindow, 1, true, 5, 5, clock_ + 50);
      pmhost::InjectButtonAt(ClockWindow, 1, false, 5, 5, clock_ + 60);
    }
    clock_ += 5000;
    pmhost::ProcessPendingMessages();
  }
  ULONG clock_ = 100000;
};

TEST_F(ClickTest, ClicksEndANoticeAndDecideOnTheReader) {
  const struct {
    const char* name;
    bool notice;
    bool dbl;
    ULONG flags;
    ULONG dismissed;  // afterwards; stays 1 only where the reader was started
  } cases[] = {
      {"click on a notice", true, false, WATCH_MAIL, 1},
      {"click on the clock", false, false, WATCH_MAIL, 0},
      {"double click on a notice, no reader", true, true, WATCH_MAIL, 0},
      {"double click on a notice, reader", true, true, WATCH_MAIL | START_READER, 1},
      {"double click on the clock, reader", false, true, WATCH_MAIL | START_READER, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    Settings.flags = c.flags;
    WriteMailbox(c.notice ? 10 : 0, 1797400000);
    CheckMailFile();
    ASSERT_EQ(Active(), c.notice);
    RepaintAllPending = 0;
    std::memset(ClockPixels, 7, CLOCK_PIXELS_SIZE);
    Click(c.dbl);
    EXPECT_FALSE(Active());
    EXPECT_EQ(NoticeDismissed.load(), c.dismissed);
    // A stopped notice gives the clock its background back and asks for a full redraw.
    EXPECT_EQ(RepaintAllPending.load(), c.notice ? 1u : 0u);
    EXPECT_EQ(Pixels(), Bytes(CLOCK_PIXELS_SIZE, c.notice ? 0xCC : 7));
  }
}

class ReaderTest : public MailTest {
 protected:
  void SetUp() override {
    MailTest::SetUp();
    fifo_ = Drive('c') / "mail" / "where";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }

  // A reader that writes the directory it runs in into the FIFO.
  fs::path WriteReader(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path script = dir / "reader.sh";
    std::ofstream(script) << "#!/bin/sh\npwd -P > '" << fifo_.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }

  // What the reader wrote; empty when it did not write within ten seconds.
  std::string ReadFifo() {
    const int fd = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    std::string text;
    pollfd p{fd, POLLIN, 0};
    char buffer[4096];
    while (poll(&p, 1, 10000) > 0) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        if (!text.empty()) break;
        continue;
      }
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.back() == '\n') break;
    }
    close(fd);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  static std::string CurrentDir(ULONG drive) {
    char dir[512];
    ULONG size = sizeof dir;
    EXPECT_EQ(DosQueryCurrentDir(drive, dir, &size), NO_ERROR);
    return dir;
  }

  fs::path fifo_;
};

TEST_F(ReaderTest, StartsInItsOwnDirectoryAndGivesTheDrivesBack) {
  WriteReader(Drive('c') / "mail" / "Reader");
  fs::create_directories(Drive('d') / "work");
  ASSERT_EQ(DosSetCurrentDir("c:\\lumaris"), NO_ERROR);
  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("d:\\work"), NO_ERROR);
  SetMailReader("C:\\mail\\reader\\reader.sh");

  StartMailReader();
  EXPECT_EQ(ReadFifo(), fs::canonical(Drive('c') / "mail" / "Reader").string());
  ULONG drive = 0, map = 0;
  DosQueryCurrentDisk(&drive, &map);
  EXPECT_EQ(drive, 4u);
  EXPECT_EQ(CurrentDir(4), "work");
  EXPECT_EQ(CurrentDir(3), "lumaris");
  EXPECT_EQ(fs::current_path(), fs::canonical(Drive('d') / "work"));
}

TEST_F(ReaderTest, FailedStartStillGivesTheDirectoriesBack) {
  fs::create_directories(Drive('d') / "work");
  ASSERT_EQ(DosSetCurrentDir("c:\\lumaris"), NO_ERROR);
  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("d:\\work"), NO_ERROR);
  for (const char* reader : {"c:\\mail\\missing.exe", "c:\\nowhere\\reader.exe",
                             "q:\\mail\\reader.exe", "no-such-reader-program"}) {
    SCOPED_TRACE(reader);
    SetMailReader(reader);
    StartMailReader();
    ULONG drive = 0, map = 0;
    DosQueryCurrentDisk(&drive, &map);
    EXPECT_EQ(drive, 4u);
    EXPECT_EQ(CurrentDir(4), "work");
    EXPECT_EQ(CurrentDir(3), "lumaris");
  }
}

// A reader named without a directory is found through the search path and starts in the
// current directory.
TEST_F(ReaderTest, ReaderWithoutDirectoryComesFromTheSearchPath) {
  const fs::path bin = Drive('d') / "bin";
  WriteReader(bin);
  fs::create_directories(Drive('d') / "work");
  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("d:\\work"), NO_ERROR);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  SetMailReader("reader.sh");
  StartMailReader();
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(ReadFifo(), fs::canonical(Drive('d') / "work").string());
}

}  // namespace
}  // namespace mailtest
