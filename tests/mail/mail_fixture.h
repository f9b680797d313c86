// A simulated machine whose drives C: and D: are folders of a temporary directory, the
// milliseconds since boot standing still until a test moves them, a clock window in a drawer on
// the headless display, and the module's records reset before every test. The class library
// lies at c:\lumaris\wplumars.dll, so the settings file is c:\lumaris\wplumars.cfg and the
// animation file c:\lumaris\wplumars.flm.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/doscalls.h"
#include "mail/mail.h"
#include "mail/mail_animation.h"
#include "pm/win.h"
#include "render/clock_state.h"
#include "render/drawer_fixture.h"
#include "render/render.h"
#include "settings/library_files.h"
#include "settings/settings.h"

namespace mailtest {

using Bytes = std::vector<BYTE>;
namespace fs = std::filesystem;

class MailTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!root_.empty()) return;
    std::string pattern = (fs::temp_directory_path() / "lumaris-mail-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(root_, ignored);
    });
    fs::create_directories(root_ / "c" / "lumaris");
    fs::create_directories(root_ / "d");
    WriteMachine();
    std::string error;
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, &error);
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "MailTestWindow", QuietWindowProc, 0, 0);
  }

  void SetUp() override {
    LinkMailToClock();
    ResetMailForTest();
    ResetRenderForTest();
    ResetSettingsForTest();
    SetClassFilePath("c:\\lumaris\\wplumars.dll");
    Settings.flags = SHOW_CLOCK | WATCH_MAIL;
    Settings.mailLoopMinutes = 0;
    SetMailFile("c:\\mail\\inbox");
    fs::remove(AnimationFile());
    fs::remove_all(Drive('c') / "mail");
    fs::create_directories(Drive('c') / "mail");
    drawer_ = WinCreateWindow(HWND_DESKTOP, "MailTestWindow", "", WS_VISIBLE, 0, 0, 200, 80,
                              NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    CreateClockWindow(drawer_);
    WinSetWindowPos(ClockWindow, NULLHANDLE, 10, 8, 0, 0, SWP_MOVE | SWP_SHOW);
  }

  void TearDown() override {
    ResetMailForTest();
    DestroyClockBitmap();
    WinDestroyWindow(drawer_);
    pmhost::ProcessPendingMessages();
  }

  static fs::path Drive(char letter) { return root_ / std::string(1, letter); }
  static fs::path Mailbox() { return Drive('c') / "mail" / "inbox"; }
  static fs::path AnimationFile() { return Drive('c') / "lumaris" / "wplumars.flm"; }

  static void SetMailFile(const char* os2Path) {
    std::lock_guard lock(SettingsTextLock);
    std::snprintf(Settings.mailFile, sizeof Settings.mailFile, "%s", os2Path);
  }
  static void SetMailReader(const std::string& os2Path) {
    std::lock_guard lock(SettingsTextLock);
    std::snprintf(Settings.mailReader, sizeof Settings.mailReader, "%s", os2Path.c_str());
  }

  // Writes the mailbox with `size` bytes and the last-write time `time` (seconds since 1970).
  static void WriteMailbox(std::uintmax_t size, long long time) {
    { std::ofstream create(Mailbox(), std::ios::app); }
    fs::resize_file(Mailbox(), size);
    const struct timespec times[2] = {{time, 0}, {time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Mailbox().c_str(), times, 0), 0);
  }

  static void WriteAnimation(const Bytes& file) {
    std::ofstream(AnimationFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }

  // The machine's milliseconds since boot, standing still between calls.
  static void SetMillisecondsSinceBoot(unsigned long ms) {
    msSinceBoot_ = ms;
    WriteMachine();
    pmhost::RefreshSimulatedMachine();
  }

  static void WriteMachine() {
    const fs::path file = root_ / "machine.ini";
    std::ofstream(file) << "[machine]\nboot-drive = c\nms-since-boot = " << msSinceBoot_
                        << "\nclock = frozen\ndate-time = 2026-12-16 12:07:34\n"
                        << "[drive c]\ndir = " << Drive('c').string()
                        << "\ndevice = fixed\nfs = HPFS\ntotal = 100000000\nfree = 25000000\n"
                        << "[drive d]\ndir = " << Drive('d').string()
                        << "\ndevice = fixed\nfs = HPFS\ntotal = 100000000\nfree = 25000000\n";
    std::string error;
    ASSERT_TRUE(pmhost::UseSimulatedMachine(file.c_str(), &error)) << error;
  }

  static Bytes Pixels() { return Bytes(ClockPixels, ClockPixels + CLOCK_PIXELS_SIZE); }
  static Bytes BitmapPixels() {
    Bytes pixels(CLOCK_PIXELS_SIZE);
    GpiQueryBitmapBits(ClockMemoryPS, 0, CLOCK_SIZE, pixels.data(), &ClockBitmapHeader);
    return pixels;
  }
  static bool Active() { return MailNoticeActive.load() != 0; }
  // No notice, nothing seen of the mailbox yet: the next look starts afresh.
  static void StartAfresh() {
    ResetMailForTest();
    Settings.mailSeenSize = 0;
    Settings.mailSeenTime = 0;
  }

  // The settings saved and loaded again, and the module fresh, as after a restart of the shell.
  static void Restart() {
    SaveSettings();
    ResetSettingsForTest();
    SetClassFilePath("c:\\lumaris\\wplumars.dll");
    ResetMailForTest();
    LoadSettings();
    MailStartDelay = 0;
  }

  static inline fs::path root_;
  static inline unsigned long msSinceBoot_ = 600000;
  static inline HAB hab_;
  static inline HMQ hmq_;
  HWND drawer_;
};

}  // namespace mailtest
