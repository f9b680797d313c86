// The look at a Maildir folder's new/ and what it decides: a message that was not there starts a
// notice, an empty new/ ends it, and the seen values carry it over a restart and a detach.
#include <gtest/gtest.h>

#include <vector>

#include "mail/maildir_look.h"
#include "source_fixture.h"

namespace {

using sourcetest::fs::path;

// Looks at a real Maildir on disk with LookAtMaildir and checks what CompareMaildir makes of each
// change. Deliver writes a file into new/ and Read moves it to cur/, as mail programs do. seen_
// and memory_ pass from one look to the next; a restart clears only memory_, so the seen values
// alone must then tell old mail from new. The folder is "Maildir" on disk but is asked for as
// "c:\maildir", so the path is also matched without regard to case.
class MaildirTest : public sourcetest::DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    MakeMaildir("Maildir");
  }
  path Box() const { return Drive() / "Maildir"; }
  void Deliver(const std::string& name) const { std::ofstream(Box() / "new" / name) << "x"; }
  void Read(const std::string& name) const {
    // The suffix is how Maildir marks a message as seen.
    sourcetest::fs::rename(Box() / "new" / name, Box() / "cur" / (name + ":2,S"));
  }

  SeenValues seen_;
  MaildirMemory memory_;
};

// kRestart forgets the memory as a new process would; kDetach lowers the seen values by one.
enum Action { kDeliver, kRead, kRemoveNew, kRestart, kRestartAndDeliver, kDetach, kRenameFlags };

// One change to the folder or the remembered state, followed by one look and the news it must
// bring.
struct Step {
  Action action;
  const char* name;
  MailNews news;
};

TEST_F(MaildirTest, NewMailIsAMessageThatWasNotThere) {
  const MailNews kNew = MailNews::NewMail;
  const MailNews kSame = MailNews::Unchanged;
  const MailNews kNone = MailNews::NoneWaits;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // In the third case new/ holds 1, then 1 and 2, then 2, then 2 and 3: losing a message is no
  // news while one waits, but 3 was not there before. The flags case turns "1" into "1:2,F", which
  // must still be the same message.
  const Case cases[] = {
      {"a message arrives, then is read", {{kDeliver, "1", kNew}, {kRead, "1", kNone}}},
      {"a second message while one waits",
       {{kDeliver, "1", kNew}, {kDeliver, "2", kNew}, {kRead, "1", kSame}, {kRead, "2", kNone}}},
      {"one read and another arrives between two looks",
       {{kDeliver, "1", kNew}, {kDeliver, "2", kNew}, {kRead, "1", kSame}, {kDeliver, "3", kNew}}},
      {"hidden files are no messages", {{kDeliver, ".lock", kNone}}},
      {"flags added in new/ keep the message", {{kDeliver, "1", kNew}, {kRenameFlags, "1", kSame}}},
      {"new/ vanishes: the notice ends", {{kDeliver, "1", kNew}, {kRemoveNew, "", kNone}}},
      {"after a restart the same mail is not new", {{kDeliver, "1", kNew}, {kRestart, "", kSame}}},
      {"after a restart a message that came meanwhile is new",
       {{kDeliver, "1", kNew}, {kRestartAndDeliver, "2", kNew}}},
      {"a detach brings a waiting notice back",
       {{kDeliver, "1", kNew}, {kDetach, "", kNew}, {kRead, "1", kNone}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case may leave messages behind or have removed new/, so folder and remembered state both
    // start afresh.
    sourcetest::fs::remove_all(Box());
    MakeMaildir("Maildir");
    seen_ = {};
    memory_ = {};
    for (const Step& step : c.steps) {
      SCOPED_TRACE(std::string("step ") + step.name);
      switch (step.action) {
        case kDeliver:
          Deliver(step.name);
          break;
        case kRead:
          Read(step.name);
          break;
        case kRestartAndDeliver:
          // No look happens between the delivery and the loss of the memory, so only the seen
          // values can show that the message is new.
          Deliver(step.name);
          memory_ = {};
          break;
        case kRemoveNew:
          sourcetest::fs::remove_all(Box() / "new");
          break;
        case kRestart:
          memory_ = {};
          break;
        case kDetach:
          // The values no longer fit the folder, so mail that still waits is reported as new once
          // more.
          seen_.time -= 1;
          seen_.size -= 1;
          break;
        case kRenameFlags:
          // The new name is fixed, so this action suits only a message named "1".
          sourcetest::fs::rename(Box() / "new" / step.name, Box() / "new" / "1:2,F");
          break;
      }
      const MaildirLook look = LookAtMaildir("c:\\maildir");
      EXPECT_EQ(CompareMaildir(look, &seen_, &memory_), step.news);
      // The comparison stores the values of the current look whatever the news was, also when new/
      // is gone.
      EXPECT_EQ(seen_, MaildirSeenValues(look));
    }
  }
}

TEST_F(MaildirTest, SeenValuesCountTheMessagesAndDigestTheirNames) {
  // An empty new/ gives the same values as nothing seen so far.
  EXPECT_EQ(MaildirSeenValues(LookAtMaildir("c:\\maildir")), SeenValues{});
  Deliver("1");
  Deliver("2");
  const SeenValues two = MaildirSeenValues(LookAtMaildir("c:\\maildir"));
  EXPECT_EQ(two.size, 2);
  EXPECT_NE(two.time, 0);
  // Swaps 2 for 3, so the count stays at 2 and only the digest of the names can tell the two
  // states apart.
  Read("2");
  Deliver("3");
  const SeenValues other = MaildirSeenValues(LookAtMaildir("c:\\maildir"));
  EXPECT_EQ(other.size, 2);
  EXPECT_NE(other.time, two.time);
  // A path written the Linux way names the same folder (C: is the root here).
  EXPECT_EQ(MaildirSeenValues(LookAtMaildir("/Maildir/")), other);
}

}  // namespace
