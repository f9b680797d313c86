// The Debian package as a user gets it: built with cpack, unpacked into a scratch root, its
// files checked; then an ordinary user registers the class with lumaris-setup and runs the
// shell from the unpacked files, which leaves the class's settings in that user's folder.
// Tools are found on the PATH through env(1), since processes are started without a search.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class Package : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new testing_scratch::ScratchDir;
    std::string bin = std::getenv("LUMARIS_BIN_DIR");
    auto made = testing_process::Run({"/usr/bin/env", "cpack", "-G", "DEB", "--config",
                                      bin + "/../CPackConfig.cmake", "-B", *scratch_ / "pkg"},
                                     scratch_->path(), {});
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(*scratch_ / "pkg", ec)) {
      if (entry.path().extension() == ".deb") deb_ = entry.path();
    }
    if (deb_.empty()) {
      problem_ = "cpack made no package:\n" + made.out + made.err;
      return;
    }
    auto unpacked = testing_process::Run(
        {"/usr/bin/env", "dpkg-deb", "-x", deb_, *scratch_ / "root"}, scratch_->path(), {});
    if (unpacked.exitStatus != 0) problem_ = "dpkg-deb -x failed: " + unpacked.err;
  }

  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  void SetUp() override { ASSERT_EQ(problem_, ""); }

  static std::string Root(const std::string& path) { return *scratch_ / ("root" + path); }

  static inline testing_scratch::ScratchDir* scratch_ = nullptr;
  static inline std::string deb_;
  static inline std::string problem_;
};

TEST_F(Package, HoldsTheProgramsTheLibrariesAndTheirPages) {
  EXPECT_EQ(fs::path(deb_).filename().string().rfind("lumaris_", 0), 0u) << deb_;
  for (const char* path :
       {"/usr/bin/pmshell", "/usr/bin/setclass", "/usr/bin/lumaris-setup",
        "/usr/lib/lumaris/libpmhost.so", "/usr/lib/lumaris/wplumars.dll",
        "/usr/share/man/man1/pmshell.1", "/usr/share/man/man1/setclass.1",
        "/usr/share/man/man1/lumaris-setup.1", "/usr/share/applications/lumaris.desktop"}) {
    EXPECT_TRUE(fs::is_regular_file(Root(path))) << path;
  }
  // Whatever data files the build made beside the class library travel with it.
  std::string bin = std::getenv("LUMARIS_BIN_DIR");
  for (const char* data : {"wplumars.hlp", "wplumars.flm"}) {
    EXPECT_EQ(fs::exists(bin + "/" + data), fs::exists(Root("/usr/lib/lumaris/") + data)) << data;
  }
  auto info = testing_process::Run({"/usr/bin/env", "dpkg-deb", "-f", deb_, "Depends"},
                                   scratch_->path(), {});
  for (const char* dependency : {"libcairo2", "libx11-6", "fonts-urw-base35 | fonts-liberation2"}) {
    EXPECT_NE(info.out.find(dependency), std::string::npos) << info.out;
  }
}

TEST_F(Package, AUserRegistersRunsAndRemovesTheInstalledPanel) {
  passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || nobody == nullptr) {
    GTEST_SKIP() << "needs root and the user nobody to run as an ordinary user";
  }
  std::string home = *scratch_ / "home";
  fs::create_directories(home);
  ASSERT_EQ(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  fs::permissions(scratch_->path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  std::string uid = std::to_string(nobody->pw_uid), gid = std::to_string(nobody->pw_gid);
  // The sanitizers' options pass the emptied environment, with a copy of the leak suppressions
  // that the user can read wherever the source tree lies.
  std::string suppressions = *scratch_ / "lsan.supp";
  fs::copy_file(std::string(std::getenv("LUMARIS_SOURCE_DIR")) + "/tests/lsan.supp", suppressions,
                fs::copy_options::overwrite_existing);
  const char* asan = std::getenv("ASAN_OPTIONS");
  auto asNobody = [&](const std::string& script) {
    return testing_process::Run(
        {"/usr/bin/env", "setpriv", "--reuid=" + uid, "--regid=" + gid, "--clear-groups", "env",
         "-i", "HOME=" + home, "PATH=" + Root("/usr/bin") + ":/usr/bin:/bin",
         "ASAN_OPTIONS=" + std::string(asan ? asan : ""),
         "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0", "sh", "-c", script},
        home, {});
  };
  std::string folder = home + "/.local/share/lumaris";
  std::string autostart = home + "/.config/autostart/lumaris.desktop";

  auto run = asNobody("lumaris-setup --autostart && pmshell --headless --seconds 2");
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("replaced LaunchPad with Lumaris !"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_symlink(folder + "/wplumars.dll"));
  EXPECT_TRUE(fs::is_regular_file(folder + "/wplumars.cfg")) << run.out << run.err;
  // Registered in the user's folder, as an OS/2 path.
  EXPECT_NE(testing_scratch::ReadText(home + "/.config/pmshell/classes")
                .find("\\.local\\share\\lumaris\\wplumars.dll"),
            std::string::npos);
  EXPECT_NE(testing_scratch::ReadText(autostart).find("Exec=pmshell"), std::string::npos);

  // Undone, except for the user's settings.
  auto removed = asNobody("lumaris-setup --remove");
  EXPECT_EQ(removed.exitStatus, 0) << removed.out << removed.err;
  EXPECT_NE(removed.out.find("replaced Lumaris with LaunchPad !"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/wplumars.dll")));
  EXPECT_FALSE(fs::exists(autostart));
  EXPECT_TRUE(fs::is_regular_file(folder + "/wplumars.cfg"));
  EXPECT_EQ(testing_scratch::ReadText(home + "/.config/pmshell/classes").find("WPLumaris"),
            std::string::npos);
}

}  // namespace
