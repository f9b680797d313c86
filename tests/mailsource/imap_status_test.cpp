// The STATUS answer, and what a sequence of answers decides: new unseen mail starts a notice, no
// unseen mail ends it, and the seen values carry it over a restart and a detach.
#include "mail/imap_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Checks ParseImapStatus on single answers and CompareImap on sequences of them, all in memory and
// without a server. The parser's cases fix which fields are needed and their range. The sequences
// feed each status to CompareImap together with the seen values and the memory that the step
// before left, and may first imitate a detach or a restart on these two.
TEST(ImapStatusTest, ReadsTheStatusLineAmongOthers) {
  struct Case {
    const char* answer;
    bool ok;
    ImapStatus want;
  };
  // The fields may come in any order and letter case, and unknown ones are passed over. 4294967295
  // is the largest 32-bit number and is taken; 4294967296 is one too many and fails the whole
  // answer, as does a missing UNSEEN.
  const Case cases[] = {
      {"* STATUS INBOX (UIDVALIDITY 1700000000 UIDNEXT 12 UNSEEN 3)\r\n",
       true,
       {1700000000, 12, 3}},
      {"* status \"Sent (old)\" (unseen 0 uidnext 4294967295 uidvalidity 7)\r\n",
       true,
       {7, 4294967295u, 0}},
      {"* CAPABILITY IMAP4rev1\r\n* STATUS INBOX (MESSAGES 9 UIDVALIDITY 5 UIDNEXT 6 UNSEEN 1)\n",
       true,
       {5, 6, 1}},
      {"* STATUS INBOX (UIDVALIDITY 5 UIDNEXT 6)\r\n", false, {}},
      {"* STATUS INBOX (UIDVALIDITY 5 UIDNEXT x UNSEEN 1)\r\n", false, {}},
      {"* STATUS INBOX (UIDVALIDITY 5 UIDNEXT 4294967296 UNSEEN 1)\r\n", false, {}},
      {"* OK done\r\n", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ImapStatus got;
    ASSERT_EQ(ParseImapStatus(c.answer, &got), c.ok);
    if (c.ok) {
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(ImapStatusTest, NewMailIsAnUnseenMessageThatWasNotUnseen) {
  const MailNews kNew = MailNews::NewMail;
  const MailNews kSame = MailNews::Unchanged;
  const MailNews kNone = MailNews::NoneWaits;
  // The values are bits: 3 is 1 | 2, so the loop tests each bit by itself and does the detach
  // first.
  enum Before { kNothing = 0, kDetach = 1, kRestart = 2, kDetachAndRestart = 3 };
  struct Step {
    ImapStatus status;
    MailNews news;
    Before before = kNothing;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // A status is UIDVALIDITY, UIDNEXT, unseen. From {9, 5, 2}, {9, 5, 1} is no news because mail
  // only went away, while {9, 6, 2} is new although the count is equal, because UIDNEXT rose. {9,
  // 5, 1} to {9, 5, 2} is new by the count alone.
  const Case cases[] = {
      {"first look with unseen mail", {{{9, 5, 2}, kNew}}},
      {"first look with none", {{{9, 5, 0}, kNone}}},
      {"nothing changes", {{{9, 5, 2}, kNew}, {{9, 5, 2}, kSame}}},
      {"a message arrives", {{{9, 5, 0}, kNone}, {{9, 6, 1}, kNew}}},
      {"one read elsewhere, one waits still", {{{9, 5, 2}, kNew}, {{9, 5, 1}, kSame}}},
      {"all read elsewhere", {{{9, 5, 2}, kNew}, {{9, 5, 0}, kNone}}},
      {"one read and one arrives", {{{9, 5, 2}, kNew}, {{9, 6, 2}, kNew}}},
      {"marked unseen again", {{{9, 5, 1}, kNew}, {{9, 5, 2}, kNew}}},
      {"mailbox made anew with unseen mail", {{{9, 5, 1}, kNew}, {{10, 2, 1}, kNew}}},
      {"a detach brings a waiting notice back", {{{9, 5, 1}, kNew}, {{9, 5, 1}, kNew, kDetach}}},
      {"a detach with nothing waiting", {{{9, 5, 0}, kNone}, {{9, 5, 0}, kNone, kDetach}}},
      {"UIDNEXT at its top", {{{9, 4294967295u, 1}, kNew}, {{9, 4294967295u, 1}, kSame}}},
      {"a restart with the notice dismissed", {{{9, 5, 2}, kNew}, {{9, 5, 2}, kSame, kRestart}}},
      {"a restart with UIDNEXT at its top",
       {{{9, 4294967295u, 1}, kNew}, {{9, 4294967295u, 1}, kSame, kRestart}}},
      {"a restart after a message came", {{{9, 5, 2}, kNew}, {{9, 6, 3}, kNew, kRestart}}},
      {"a restart after a detach", {{{9, 5, 2}, kNew}, {{9, 5, 2}, kNew, kDetachAndRestart}}},
      {"a restart after one was read", {{{9, 5, 2}, kNew}, {{9, 5, 1}, kSame, kRestart}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so the first step is a first look with nothing remembered.
    SeenValues seen;
    ImapMemory memory;
    for (const Step& step : c.steps) {
      if (step.before & kDetach) {
        // Moves both values off what the last comparison stored, so the same unseen mail must be
        // reported as new again.
        seen.time -= 1;
        seen.size -= 1;
      }
      if (step.before & kRestart) {
        // The settings file keeps 32 bits of the size, and the memory is gone.
        seen.size = std::clamp<LLONG>(seen.size, INT32_MIN, INT32_MAX);
        memory = {};
      }
      EXPECT_EQ(CompareImap(step.status, &seen, &memory), step.news);
      // Whatever the news was, the comparison leaves the values of the current status behind, in
      // full and no longer cut to 32 bits.
      EXPECT_EQ(seen, ImapSeenValues(step.status));
    }
  }
}

}  // namespace
