// The whole drawer, panel and clock, on the simulated machine's frozen clock with fixed figures,
// compared pel for pel with the picture kept in tests/golden. Set LUMARIS_REGENERATE_GOLDEN=1 to
// write the picture anew instead (see tests/golden/README.md).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "drawer_fixture.h"
#include "kernel/doscalls.h"

namespace rendertest {
namespace {

namespace fs = std::filesystem;

// Freezes everything that could change the picture between runs: the time comes from a simulated
// machine file and the screen height is fixed. Both settings are process-wide, so TearDown undoes
// them.
class GoldenTest : public DrawerTest {
 protected:
  void SetUp() override {
    DrawerTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's files.
    work_ = fs::temp_directory_path() / ("render-golden-" + std::to_string(::getpid()));
    fs::create_directories(work_);
    const fs::path machine = work_ / "machine";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // simulated machine reads it.
    std::ofstream(machine) << "[machine]\n"
                              "date-time = 2026-12-16 12:07:34\n"
                              "clock = frozen\n";
    std::string error;
    ASSERT_TRUE(pmhost::UseSimulatedMachine(machine.c_str(), &error)) << error;
    // Must precede ComputePanelLayout, which picks the tall panel for screens higher than 768.
    pmhost::SetHeadlessScreenHeight(1024);
  }
  void TearDown() override {
    pmhost::SetHeadlessScreenHeight(0);
    pmhost::UseLinuxMachine();
    fs::remove_all(work_);
    DrawerTest::TearDown();
  }

  fs::path work_;
};

// Owns a cairo surface read from a PNG. Cairo reports a failed read through the surface's status,
// not a null pointer, so check ok() before reading pels.
struct Image {
  cairo_surface_t* surface = nullptr;
  explicit Image(const std::string& path)
      : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Image() { cairo_surface_destroy(surface); }
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  uint32_t pel(int x, int y) const {
    // Rows are stride bytes apart, which may be more than the width needs. Row 0 is the top one,
    // unlike window coordinates.
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // Drops the top byte, so only the colour is compared: 0xFF808080 becomes 0x808080.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
};

TEST_F(GoldenTest, DrawerWithPanelAndClock) {
  ComputePanelLayout(panel_);
  WinSetWindowPos(panel_, NULLHANDLE, PANEL_AT.x, PANEL_AT.y, PanelLayout.PanelRect.xRight + 1,
                  PanelLayout.PanelRect.yTop + 1, SWP_MOVE | SWP_SIZE);
  CreateClockWindow(drawer_);
  PrepareClockFont();
  WinSetWindowPos(ClockWindow, NULLHANDLE, CLOCK_AT.x, CLOCK_AT.y, 0, 0, SWP_MOVE | SWP_SHOW);
  pmhost::ProcessPendingMessages();

  SetFigures();
  SwapDriveNumber = rows_[1].driveNumber;
  // Replaces the 200 from SetFigures, so it must come after it. Used 150, swap file 40 and room to
  // grow 100 make 290 degrees, leaving 70 for the reserve.
  rows_[1].usedAngle = 150;
  SwapFileAngle = 40;
  SwapAvailAngle = 100;
  CpuScale = 4;
  Settings.flags = SHOW_CLOCK | SHOW_SECONDS;

  Draw(REDRAW_ALL);
  // The first call draws the face at the new minute, the second lights the lamps of second 34.
  DrawClock();
  // The clock is frozen, so this call sees the same minute and takes the partial update: 34 lights
  // squares 0..3 and 9..11.
  DrawClock();
  pmhost::ProcessPendingMessages();

  const fs::path golden =
      fs::path(std::getenv("LUMARIS_SOURCE_DIR") ? std::getenv("LUMARIS_SOURCE_DIR") : ".") /
      "tests/golden/drawer.png";
  const char* regenerate = std::getenv("LUMARIS_REGENERATE_GOLDEN");
  // Only a value starting with 1 regenerates. The snapshot then goes straight over the golden
  // file, and the test is skipped because there is nothing left to compare.
  const fs::path actual = regenerate && *regenerate == '1' ? golden : work_ / "drawer.png";
  std::string error;
  ASSERT_TRUE(pmhost::WriteSnapshot(&drawer_, 1, actual.c_str(), &error)) << error;
  if (actual == golden) GTEST_SKIP() << "wrote " << golden;

  const Image expected(golden.string());
  const Image got(actual.string());
  ASSERT_TRUE(expected.ok()) << "cannot read " << golden;
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got.width(), expected.width());
  ASSERT_EQ(got.height(), expected.height());
  int different = 0;
  std::string first;
  for (int y = 0; y < got.height(); ++y) {
    for (int x = 0; x < got.width(); ++x) {
      if (got.pel(x, y) == expected.pel(x, y)) continue;
      // The old count is tested, so only the first differing pel, scanning rows from the top, is
      // recorded.
      if (different++ == 0) {
        first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + " from the top)";
      }
    }
  }
  if (different > 0) {
    const fs::path kept = fs::path(std::getenv("PMSHELL_HOME") ? std::getenv("PMSHELL_HOME")
                                                               : fs::temp_directory_path()) /
                          "drawer-actual.png";
    // TearDown deletes the work directory, so the failing picture is copied out for inspection.
    fs::create_directories(kept.parent_path());
    fs::copy_file(actual, kept, fs::copy_options::overwrite_existing);
    ADD_FAILURE() << different << " pels differ from " << golden << ", " << first
                  << "; this run's picture: " << kept;
  }
}

}  // namespace
}  // namespace rendertest
