// pmshell with the real class library and its animation file: a mailbox with mail in it makes
// the clock window play the notice, and the shell's end, while the notice shows, saves the seen
// values one lower so that it comes back at the next start.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "settings/settings.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"

namespace {

namespace fs = std::filesystem;
using testing_scratch::ReadText;
using testing_scratch::WriteText;

constexpr long kMailTime = 1797400000;

// The settings file as the library writes it: watching c:\mail\inbox at once, the clock off (so
// nothing but the notice draws into the clock window), the loop without end.
std::string SettingsFile() {
  std::string file(SETTINGS_FILE_SIZE, '\0');
  auto put = [&file](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) file[at + i] = static_cast<char>(value >> 8 * i);
  };
  std::memcpy(file.data(), "qxt", 4);
  put(4, 3, 4);
  put(10, 548, 4);
  put(14, WATCH_MAIL, 4);
  std::memcpy(file.data() + 34, "c:\\mail\\inbox", 13);
  return file;
}

std::int32_t IntegerAt(const std::string& file, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t{static_cast<unsigned char>(file[at + i])} << 8 * i;
  return static_cast<std::int32_t>(value);
}

// Pels of the envelope's seal, lit or dark, left of the gauge panel (whose first pie, dark cyan,
// marks where it begins; its processor-load bar is red too).
int SealPels(const std::string& png) {
  cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
  int count = 0;
  if (cairo_surface_status(shot) == CAIRO_STATUS_SUCCESS) {
    const int width = cairo_image_surface_get_width(shot);
    const int height = cairo_image_surface_get_height(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    const unsigned char* data = cairo_image_surface_get_data(shot);
    auto rgb = [&](int x, int y) {
      return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
    };
    int panelLeft = width;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < panelLeft; ++x) {
        if (rgb(x, y) == 0x008080) panelLeft = x;
      }
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < panelLeft; ++x) {
        if (rgb(x, y) == 0xFF0000 || rgb(x, y) == 0x800000) ++count;
      }
    }
  }
  cairo_surface_destroy(shot);
  return count;
}

class MailProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    bin_ = std::getenv("LUMARIS_BIN_DIR");
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "lumaris");
    machine_ = testing_machine::WriteMachineFile(root_ / "machine", root_.path());
    for (const char* name : {"wplumars.dll", "wplumars.flm"}) {
      fs::copy_file(bin_ + "/" + name, root_ / ("lumaris/" + std::string(name)));
    }
    WriteText(root_ / "lumaris/wplumars.cfg", SettingsFile());
    auto result = testing_process::Run({bin_ + "/setclass", "-r"}, root_ / "lumaris", Env());
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
  }

  std::map<std::string, std::string> Env() const {
    return {{"PMSHELL_HOME", root_ / "home"}, {"PMSHELL_MACHINE", machine_}};
  }

  void WriteMailbox(std::size_t size) {
    WriteText(root_ / "mail/inbox", std::string(size, 'm'));
    const struct timespec times[2] = {{kMailTime, 0}, {kMailTime, 0}};
    utimensat(AT_FDCWD, (root_ / "mail/inbox").c_str(), times, 0);
  }

  // Runs the shell for a few seconds and answers the seal pels of its last picture.
  int RunShell() {
    const std::string shot = root_ / "shot.png";
    auto result = testing_process::Run(
        {bin_ + "/pmshell", "--headless", "--seconds", "4", "--snapshot", shot}, root_.path(),
        Env());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return SealPels(shot);
  }

  testing_scratch::ScratchDir root_;
  std::string bin_;
  std::string machine_;
};

TEST_F(MailProcessTest, NewMailPlaysTheNoticeAndItOutlivesTheShell) {
  WriteMailbox(5000);
  EXPECT_GT(RunShell(), 20) << "the envelope and its seal show";
  const std::string saved = ReadText(root_ / "lumaris/wplumars.cfg");
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(SETTINGS_FILE_SIZE));
  EXPECT_EQ(IntegerAt(saved, 26), 4999) << "seen size one lower";
  EXPECT_EQ(IntegerAt(saved, 30), kMailTime - 1) << "seen time one lower";
}

TEST_F(MailProcessTest, EmptyMailboxShowsNoNotice) {
  WriteMailbox(0);
  EXPECT_EQ(RunShell(), 0);
  const std::string saved = ReadText(root_ / "lumaris/wplumars.cfg");
  EXPECT_EQ(IntegerAt(saved, 26), 0);
  EXPECT_EQ(IntegerAt(saved, 30), kMailTime);
}

}  // namespace
