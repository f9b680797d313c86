// The Debian package as a user gets it: built from a copy of the source tree the Debian way
// (dpkg-buildpackage, without the tests, which this build runs itself), checked by lintian,
// appstreamcli and desktop-file-validate, and unpacked into a scratch root; then an ordinary
// user sets the panel up with lumaris-setup and runs the shell from the unpacked files, which
// leaves the class's settings in that user's folder.
// Tools are found on the PATH through env(1), since processes are started without a search.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The tree as a checkout holds it: without build folders and version control.
void CopySourceTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    std::string name = entry.path().filename();
    if (name.rfind("build", 0) == 0 || name.rfind("obj-", 0) == 0 || name == ".git") continue;
    fs::copy(entry.path(), to / name,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
}

class Package : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new testing_scratch::ScratchDir;
    fs::path source = *scratch_ / "src/lumaris";
    CopySourceTree(std::getenv("LUMARIS_SOURCE_DIR"), source);
    std::string jobs = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    // A whole build of the product on a busy machine: far longer than other programs here.
    auto made =
        testing_process::Run({"/usr/bin/env", "dpkg-buildpackage", "-us", "-uc", "-b"}, source,
                             {{"DEB_BUILD_OPTIONS", "nocheck noddebs parallel=" + jobs},
                              {"DEB_BUILD_PROFILES", "nocheck"}},
                             std::chrono::minutes(30));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(*scratch_ / "src", ec)) {
      if (entry.path().extension() == ".deb") deb_ = entry.path();
    }
    if (made.exitStatus != 0 || deb_.empty()) {
      problem_ = "dpkg-buildpackage made no package:\n" + made.out + made.err;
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

  static std::string ControlField(const std::string& name) {
    std::string value =
        testing_process::Run({"/usr/bin/env", "dpkg-deb", "-f", deb_, name}, scratch_->path(), {})
            .out;
    return value.substr(0, value.find('\n'));
  }

  static inline testing_scratch::ScratchDir* scratch_ = nullptr;
  static inline std::string deb_;
  static inline std::string problem_;
};

TEST_F(Package, HoldsTheProgramsTheLibrariesTheirPagesAndTheirPapers) {
  // The Debian changelog and the build name the same version.
  EXPECT_EQ(ControlField("Version"), LUMARIS_VERSION);
  for (const char* path :
       {"/usr/bin/pmshell", "/usr/bin/setclass", "/usr/bin/lumaris-setup",
        "/usr/lib/lumaris/libpmhost.so", "/usr/lib/lumaris/libpmhost-wayland.so",
        "/usr/lib/lumaris/wplumars.dll", "/usr/lib/lumaris/libwplumars-imap.so",
        "/usr/lib/lumaris/wplumars.hlp", "/usr/lib/lumaris/wplumars.flm",
        "/usr/share/man/man1/pmshell.1.gz", "/usr/share/man/man1/setclass.1.gz",
        "/usr/share/man/man1/lumaris-setup.1.gz", "/usr/share/applications/lumaris.desktop",
        "/usr/share/metainfo/org.example.lumaris.metainfo.xml", "/usr/share/doc/lumaris/copyright",
        "/usr/share/doc/lumaris/changelog.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(Root(path))) << path;
  }
  const std::string depends = ControlField("Depends");
  for (const char* dependency : {"libcairo2", "libx11-6", "libwayland-client0", "libxkbcommon0",
                                 "fonts-urw-base35 | fonts-liberation2"}) {
    EXPECT_NE(depends.find(dependency), std::string::npos) << depends;
  }
}

TEST_F(Package, PassesLintianAndItsDesktopEntryAndMetadataValidate) {
  // Errors and warnings fail; a tag that cannot be mended is overridden in the package itself.
  auto lint = testing_process::Run({"/usr/bin/env", "lintian", "--fail-on", "error,warning", deb_},
                                   scratch_->path(), {});
  EXPECT_EQ(lint.exitStatus, 0) << lint.out << lint.err;
  auto appstream =
      testing_process::Run({"/usr/bin/env", "appstreamcli", "validate", "--no-net",
                            Root("/usr/share/metainfo/org.example.lumaris.metainfo.xml")},
                           scratch_->path(), {});
  EXPECT_EQ(appstream.exitStatus, 0) << appstream.out << appstream.err;
  auto desktop = testing_process::Run(
      {"/usr/bin/env", "desktop-file-validate", Root("/usr/share/applications/lumaris.desktop")},
      scratch_->path(), {});
  EXPECT_EQ(desktop.exitStatus, 0);
  EXPECT_EQ(desktop.out + desktop.err, "");
}

TEST_F(Package, AUserSetsUpRunsAndRemovesTheInstalledPanel) {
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

  const std::string lib = Root("/usr/lib/lumaris");

  // It says what it did and how to go on, in its own words: setclass's stay unseen.
  auto setup = asNobody("lumaris-setup --autostart");
  EXPECT_EQ(setup.exitStatus, 0) << setup.err;
  EXPECT_EQ(setup.out, "Linked into " + folder + ": wplumars.dll wplumars.hlp wplumars.flm (from " +
                           lib +
                           ").\n"
                           "Registered the Lumaris class there: it takes the LaunchPad's place.\n"
                           "The panel starts with the desktop (" +
                           autostart +
                           ").\n"
                           "\n"
                           "Start the panel:            pmshell\n"
                           "Undo all of this:           lumaris-setup --remove\n");
  EXPECT_EQ(setup.err, "");
  EXPECT_EQ(fs::read_symlink(folder + "/wplumars.dll"), lib + "/wplumars.dll");
  // Registered in the user's folder, as an OS/2 path.
  EXPECT_NE(testing_scratch::ReadText(home + "/.config/pmshell/classes")
                .find("\\.local\\share\\lumaris\\wplumars.dll"),
            std::string::npos);
  EXPECT_NE(testing_scratch::ReadText(autostart).find("Exec=pmshell"), std::string::npos);

  auto run = asNobody("pmshell --headless --seconds 2");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err.find("lumaris-setup"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_regular_file(folder + "/wplumars.cfg")) << run.err;

  // Undone, except for the user's settings.
  auto removed = asNobody("lumaris-setup --remove");
  EXPECT_EQ(removed.exitStatus, 0) << removed.err;
  EXPECT_EQ(removed.out,
            "Deregistered the Lumaris class: pmshell shows a plain LaunchPad again.\n"
            "The panel no longer starts with the desktop.\n"
            "Removed the links in " +
                folder + "; kept your settings there.\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/wplumars.dll")));
  EXPECT_FALSE(fs::exists(autostart));
  EXPECT_TRUE(fs::is_regular_file(folder + "/wplumars.cfg"));
  EXPECT_EQ(testing_scratch::ReadText(home + "/.config/pmshell/classes").find("WPLumaris"),
            std::string::npos);

  // A registry that cannot be written: the setup fails, naming the step and what setclass said.
  auto failed = asNobody("PMSHELL_HOME=/proc/lumaris lumaris-setup");
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(failed.err, "lumaris-setup: setclass -r failed in " + folder +
                            "; it said:\n"
                            "  object class registration failed !\n");
}

}  // namespace
