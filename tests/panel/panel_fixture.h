// The panel in a real drawer on the headless display: a simulated machine with drive C:, a
// class registry that names the library on C:, the classes WPLumaris and M_WPLumaris built on
// the platform's LaunchPad, and the module's records reset before every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/doscalls.h"
#include "metrics/metrics.h"
#include "panel/panel.h"
#include "panel/wplumars.h"
#include "pm/win.h"
#include "render/render.h"
#include "settings/library_files.h"
#include "settings/settings.h"
#include "tests/pm/quiet_window.h"
#include "wps/wps.h"

namespace paneltest {

inline constexpr char kDrawerTitle[] = "the system Lumaris";

class PanelTest : public ::testing::Test {
 protected:
  // The folder, the display and the classes are made once for the whole test program.
  static void SetUpTestSuite() {
    if (!root_.empty()) return;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumaris-panel-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(root_, ignored);
    });
    const std::filesystem::path home = root_ / "home";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(root_ / "c" / "lumaris");
    setenv("PMSHELL_HOME", home.c_str(), 1);
    pmhost::SettleHomeDirectory(nullptr);
    std::ofstream(home / "classes") << "[classes]\nWPLumaris = c:\\lumaris\\wplumars.dll\n";
    WriteMachine(25);

    std::string error;
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, &error);
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "PanelTestDrawer", QuietWindowProc, 0, 0);

    static somClassDataStructure classData, metaclassData;
    static somCClassDataStructure cclassData, metaCclassData;
    metaclass_ = BuildLumarisMetaclass(1, 2, &metaclassData, &metaCclassData);
    class_ = BuildLumarisClass(1, 2, &classData, &cclassData);
  }

  // The machine: one processor, drive C: in the test's folder, the clock standing still.
  static void WriteMachine(int cpuLoad) {
    cpuLoad_ = cpuLoad;
    msSinceBoot_ = 60000;
    WriteMachineFile();
    std::string error;
    ASSERT_TRUE(pmhost::UseSimulatedMachine(MachineFile().c_str(), &error)) << error;
  }

  // Moves the machine's time since boot on; its processors' idle and busy times move with it.
  static void AdvanceMachineClock(ULONG milliseconds) {
    msSinceBoot_ += milliseconds;
    WriteMachineFile();
    pmhost::RefreshSimulatedMachine();
  }

  static std::filesystem::path MachineFile() { return root_ / "machine.ini"; }

  static void WriteMachineFile() {
    std::ofstream(MachineFile()) << "[machine]\nboot-drive = c\nmem-avail = 536870912\n"
                                    "ms-since-boot = "
                                 << msSinceBoot_
                                 << "\ndate-time = 2026-12-16 12:07:34\n"
                                    "clock = frozen\nprocessors = 1\ncpu-load = "
                                 << cpuLoad_ << "\n[drive c]\ndir = " << (root_ / "c").string()
                                 << "\ndevice = fixed\nfs = HPFS\ntotal = 100000000\n"
                                    "free = 25000000\n";
  }

  void SetUp() override {
    ResetPanelForTest();
    ResetRenderForTest();
    ResetMetricsForTest();
    ResetSettingsForTest();
    std::filesystem::remove(SettingsFile());
  }

  void TearDown() override {
    for (HWND drawer : drawers_) WinDestroyWindow(drawer);
    for (SOMObject* object : objects_) somFreeObject(object);
    pmhost::ProcessPendingMessages();
  }

  WPLaunchPad* NewLaunchPad() {
    objects_.push_back(somNewObject(class_));
    return static_cast<WPLaunchPad*>(objects_.back());
  }

  HWND NewDrawer() {
    const HWND drawer = WinCreateWindow(HWND_DESKTOP, "PanelTestDrawer", "", WS_VISIBLE, 0, 100,
                                        200, 80, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    drawers_.push_back(drawer);
    return drawer;
  }

  static std::filesystem::path SettingsFile() { return root_ / "c" / "lumaris" / "wplumars.cfg"; }

  // Whether a save happened since the last call.
  static bool TakeSave() {
    const bool saved = std::filesystem::exists(SettingsFile());
    std::filesystem::remove(SettingsFile());
    return saved;
  }

  static std::string TextOf(HWND window) {
    char text[64] = {};
    WinQueryWindowText(window, sizeof text, text);
    return text;
  }

  static inline std::filesystem::path root_;
  static inline int cpuLoad_ = 25;
  static inline unsigned long msSinceBoot_ = 60000;
  static inline HAB hab_;
  static inline HMQ hmq_;
  static inline SOMClass* class_ = nullptr;
  static inline SOMClass* metaclass_ = nullptr;
  std::vector<HWND> drawers_;
  std::vector<SOMObject*> objects_;
};

}  // namespace paneltest
