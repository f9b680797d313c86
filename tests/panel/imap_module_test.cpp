// The IMAP watcher lives in a module of the class library's own folder, loaded only when the
// mailbox field names an IMAP mailbox while watching is on: a panel watching a file or nothing
// never maps it or libcurl and libsecret. A process of its own, as the module stays loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "mail/mail.h"
#include "mail/mailbox_follow.h"
#include "panel_fixture.h"
#include "testclass/loaded_objects.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"

namespace paneltest {
namespace {

using testing_loaded::Mapped;

class ImapModuleTest : public PanelTest {
 protected:
  static void Field(const char* text, ULONG flags) {
    {
      std::lock_guard lock(SettingsTextLock);
      std::snprintf(Settings.mailFile, sizeof Settings.mailFile, "%s", text);
    }
    Settings.flags = flags;
    FollowMailboxSettings();
  }
};

TEST_F(ImapModuleTest, OnlyAWatchedImapMailboxLoadsTheModule) {
  // Nothing listens there and no Secret Service answers: the watcher fails at once, and runs.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  const HWND drawer = NewDrawer();
  _wpSetDrawerHWND(NewLaunchPad(), 0, drawer);
  pmhost::ProcessPendingMessages();
  ASSERT_EQ(CurrentAttachState.load(), ATTACH_RUNNING);
  const char* const libraries[] = {"libwplumars-imap", "libcurl", "libsecret"};

  const struct {
    const char* field;
    ULONG flags;
  } unloaded[] = {
      {"", SHOW_CLOCK | WATCH_MAIL},
      {"c:\\mail\\inbox", SHOW_CLOCK | WATCH_MAIL},
      {"imaps://me@127.0.0.1:1/INBOX", SHOW_CLOCK},                   // watching off
      {"imaps://me@127.0.0.1:99999/INBOX", SHOW_CLOCK | WATCH_MAIL},  // malformed
  };
  for (const auto& c : unloaded) {
    SCOPED_TRACE(c.field);
    Field(c.field, c.flags);
    EXPECT_FALSE(AskImapNow());
    for (const char* library : libraries) EXPECT_FALSE(Mapped(library)) << library;
  }

  testing::internal::CaptureStderr();
  Field("imaps://me@127.0.0.1:1/INBOX", SHOW_CLOCK | WATCH_MAIL);
  EXPECT_TRUE(AskImapNow());
  for (const char* library : libraries) EXPECT_TRUE(Mapped(library)) << library;
  WinDestroyWindow(drawer);
  pmhost::ProcessPendingMessages();
  EXPECT_FALSE(AskImapNow()) << "the detach stops the watcher";
  testing::internal::GetCapturedStderr();
}

// Run by the next test from a folder without the module: the address cannot be watched, which is
// said once, and nothing else changes.
TEST_F(ImapModuleTest, WithoutTheModuleNothingIsWatched) {
  if (std::getenv("IMAP_MODULE_TEST_ALONE") == nullptr) GTEST_SKIP() << "run by the next test";
  const HWND drawer = NewDrawer();
  _wpSetDrawerHWND(NewLaunchPad(), 0, drawer);
  pmhost::ProcessPendingMessages();
  Field("imaps://me@127.0.0.1:1/INBOX", SHOW_CLOCK | WATCH_MAIL);
  Field("imaps://me@127.0.0.1:2/INBOX", SHOW_CLOCK | WATCH_MAIL);
  EXPECT_FALSE(AskImapNow());
  EXPECT_FALSE(Mapped("libcurl"));
  WinDestroyWindow(drawer);
}

TEST(ImapModule, AMissingModuleIsSaidOnceNamingTheFile) {
  testing_scratch::ScratchDir folder;
  const std::filesystem::path alone = std::filesystem::path(folder / "panel_imap_module_test");
  std::filesystem::copy_file(
      std::filesystem::path(std::getenv("LUMARIS_BIN_DIR")) / alone.filename(), alone);
  const auto run =
      testing_process::Run({alone.string(), "--gtest_filter=*WithoutTheModuleNothingIsWatched"},
                           folder.path(), {{"IMAP_MODULE_TEST_ALONE", "1"}, {"PMSHELL_TRACE", ""}});
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  const std::string said =
      "wplumars: mail: cannot load the IMAP watcher: " + (folder / "libwplumars-imap.so");
  const std::size_t at = run.err.find(said);
  EXPECT_NE(at, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("wplumars: mail:", at + 1), std::string::npos) << "said once: " << run.err;
}

}  // namespace
}  // namespace paneltest
