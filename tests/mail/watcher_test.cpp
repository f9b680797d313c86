// The minute's look at the mailbox: when it looks at all, what starts and ends a notice, what it
// remembers of the file, and how a notice outlives a detach, a restart and a re-attach.
#include <gtest/gtest.h>

#include "mail_fixture.h"

namespace mailtest {
namespace {

constexpr long long kMonday = 1797400000;  // some time in 2026

class WatcherTest : public MailTest {};

// Each step writes the mailbox (or removes it, size -1) and runs one check.
struct Step {
  long long size;
  long long time;
  bool active;  // a notice shows afterwards
  long long seenSize;
  long long seenTime;
};

struct WatchCase {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(WatcherTest, NoticeFollowsTheMailbox) {
  const WatchCase cases[] = {
      {"5000 bytes, nothing seen yet", {{5000, kMonday, true, 5000, kMonday}}},
      {"rewritten in place, same size",
       {{5000, kMonday, true, 5000, kMonday}, {5000, kMonday + 60, true, 5000, kMonday + 60}}},
      {"grows twice: one notice, the size follows",
       {{5000, kMonday, true, 5000, kMonday},
        {6000, kMonday + 60, true, 6000, kMonday + 60},
        {7000, kMonday + 120, true, 7000, kMonday + 120}}},
      {"shrinks: the notice ends",
       {{5000, kMonday, true, 5000, kMonday}, {100, kMonday + 60, false, 100, kMonday + 60}}},
      {"deleted, then made again",
       {{5000, kMonday, true, 5000, kMonday},
        {-1, 0, false, 0, 0},
        {10, kMonday + 120, true, 10, kMonday + 120}}},
      {"empty file: nothing to show", {{0, kMonday, false, 0, kMonday}}},
      {"same time, larger size: not looked at",
       {{100, kMonday, true, 100, kMonday}, {900, kMonday, true, 100, kMonday}}},
      {"grows after the notice was clicked away",
       {{100, kMonday, true, 100, kMonday},
        {-2, 0, false, 100, kMonday},
        {200, kMonday + 60, true, 200, kMonday + 60}}},
      {"2 GiB and more, growing and shrinking",
       {{3LL << 30, kMonday, true, 3LL << 30, kMonday},
        {-2, 0, false, 3LL << 30, kMonday},
        {(3LL << 30) + 5, kMonday + 60, true, (3LL << 30) + 5, kMonday + 60},
        {(3LL << 30) - 5, kMonday + 120, false, (3LL << 30) - 5, kMonday + 120}}},
      {"last written after 2038",
       {{100, 4102444800LL, true, 100, static_cast<LONG>(4102444800LL & 0xFFFFFFFF)},
        {100, 4102444800LL, true, 100, static_cast<LONG>(4102444800LL & 0xFFFFFFFF)},
        {50, 4102444860LL, false, 50, static_cast<LONG>(4102444860LL & 0xFFFFFFFF)}}},
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    fs::remove(Mailbox());
    for (const Step& step : c.steps) {
      if (step.size == -1) {
        fs::remove(Mailbox());
      } else if (step.size == -2) {
        MailClockClicked();  // the user ends the notice
      } else {
        WriteMailbox(static_cast<std::uintmax_t>(step.size), step.time);
      }
      if (step.size != -2) CheckMailFile();
      EXPECT_EQ(Active(), step.active);
      EXPECT_EQ(Settings.mailSeenSize.load(), step.seenSize);
      EXPECT_EQ(Settings.mailSeenTime.load(), static_cast<LONG>(step.seenTime));
    }
  }
}

TEST_F(WatcherTest, LooksOnlyWhenWatchingAndAfterTheStartDelay) {
  WriteMailbox(5000, kMonday);
  const struct {
    const char* name;
    ULONG flags;
    ULONG delay;
    unsigned long msSinceBoot;
    bool looked;
  } cases[] = {
      {"watching off", SHOW_CLOCK, 0, 600000, false},
      {"delay still running", WATCH_MAIL, 120000, 60000, false},
      {"delay ends at its last millisecond", WATCH_MAIL, 120000, 120000, false},
      {"delay over", WATCH_MAIL, 120000, 120001, true},
      {"no delay", WATCH_MAIL, 0, 1000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    Settings.flags = c.flags;
    MailStartDelay = c.delay;
    SetMillisecondsSinceBoot(c.msSinceBoot);
    CheckMailFile();
    EXPECT_EQ(Active(), c.looked);
    EXPECT_EQ(Settings.mailSeenTime.load(), c.looked ? kMonday : 0);
    EXPECT_EQ(MailStartDelay.load(), c.looked ? 0u : c.delay) << "the delay ends only once passed";
  }
}

TEST_F(WatcherTest, MailFileMayBeALinuxPath) {
  SetMailFile("/mail/inbox");  // on the current drive, C:
  WriteMailbox(10, kMonday);
  CheckMailFile();
  EXPECT_TRUE(Active());
}

// A detach while a notice shows lowers the seen values, so the unchanged mailbox starts it again:
// after a re-attach from memory, and after a restart from the settings file.
TEST_F(WatcherTest, UndismissedNoticeComesBackAfterReattachAndRestart) {
  WriteMailbox(5000, kMonday);
  CheckMailFile();
  ASSERT_TRUE(Active());

  EndMailNoticeForDetach();
  EXPECT_FALSE(Active());
  EXPECT_EQ(Settings.mailSeenSize.load(), 4999);
  EXPECT_EQ(Settings.mailSeenTime.load(), kMonday - 1);
  CheckMailFile();
  EXPECT_TRUE(Active()) << "re-attach";

  EndMailNoticeForDetach();
  SaveSettings();
  ResetSettingsForTest();
  SetClassFilePath("c:\\lumaris\\wplumars.dll");
  ResetMailForTest();
  LoadSettings();
  EXPECT_EQ(Settings.mailSeenSize.load(), 4999);
  MailStartDelay = 0;
  CheckMailFile();
  EXPECT_TRUE(Active()) << "restart";

  // A dismissed notice stays away.
  MailClockClicked();
  EndMailNoticeForDetach();
  EXPECT_EQ(Settings.mailSeenSize.load(), 5000);
  CheckMailFile();
  EXPECT_FALSE(Active());
}

// The file keeps 32-bit fields: a mailbox beyond them is saved as the largest size, so after a
// restart the unchanged mailbox matches by its time and raises nothing.
TEST_F(WatcherTest, MailboxBeyondTheFileFieldsAfterARestart) {
  WriteMailbox(3LL << 30, 4102444800LL);
  CheckMailFile();
  MailClockClicked();
  SaveSettings();
  ResetSettingsForTest();
  SetClassFilePath("c:\\lumaris\\wplumars.dll");
  LoadSettings();
  EXPECT_EQ(Settings.mailSeenSize.load(), 0x7FFFFFFF);
  MailStartDelay = 0;
  CheckMailFile();
  EXPECT_FALSE(Active()) << "unchanged";
  WriteMailbox((3LL << 30) + 1, 4102444860LL);
  CheckMailFile();
  EXPECT_TRUE(Active()) << "grown";
}

}  // namespace
}  // namespace mailtest
