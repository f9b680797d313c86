// pmshell as a process with the real class library, its animation file and a settings file
// that watches c:\mail\inbox, registered with setclass on a simulated machine whose drive C:
// is a scratch folder.
#pragma once

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "settings/settings.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"

namespace mailprocess {

namespace fs = std::filesystem;
using testing_scratch::ReadText;
using testing_scratch::WriteText;

inline constexpr long kMailTime = 1797400000;

// The settings file as the library writes it: watching c:\mail\inbox at once with `flags`,
// the loop without end, `reader` as the mail reader.
inline std::string SettingsFile(ULONG flags, const std::string& reader) {
  std::string file(SETTINGS_FILE_SIZE, '\0');
  auto put = [&file](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) file[at + i] = static_cast<char>(value >> 8 * i);
  };
  std::memcpy(file.data(), "qxt", 4);
  put(4, 3, 4);
  put(10, 548, 4);
  put(14, flags, 4);
  std::memcpy(file.data() + 34, "c:\\mail\\inbox", 13);
  std::memcpy(file.data() + 290, reader.data(), reader.size());
  return file;
}

inline std::int32_t IntegerAt(const std::string& file, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t{static_cast<unsigned char>(file[at + i])} << 8 * i;
  return static_cast<std::int32_t>(value);
}

// Pels of the envelope's seal, lit or dark, left of the gauge panel (whose first pie, dark cyan,
// marks where it begins; its processor-load bar is red too).
inline int SealPels(const std::string& png) {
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

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    bin_ = std::getenv("LUMARIS_BIN_DIR");
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "lumaris");
    machine_ = testing_machine::WriteMachineFile(root_ / "machine", root_.path());
    // The library with the files that it keeps beside itself, the IMAP watcher's module too.
    for (const char* name : {"wplumars.dll", "wplumars.flm", "libwplumars-imap.so"}) {
      fs::copy_file(bin_ + "/" + name, root_ / ("lumaris/" + std::string(name)));
    }
  }

  // Writes the settings file and registers the library with setclass.
  void Install(ULONG flags, const std::string& reader = "") {
    WriteText(root_ / "lumaris/wplumars.cfg", SettingsFile(flags, reader));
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

  testing_scratch::ScratchDir root_;
  std::string bin_;
  std::string machine_;
};

}  // namespace mailprocess
