// Snapshots of top-level windows on the headless display.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "colour_window.h"

namespace {

// Writes snapshots of coloured top-level windows to PNG files, reads them back with cairo and
// checks size and pels; it also checks the error text when a snapshot fails. Each window is filled
// with the colour index in its window word, so a pel tells which window was drawn there. Pending
// messages must be processed before a snapshot for the paint to have happened.
class HeadlessDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "TestFill", PaintWithColourWord, 0, 0);
  }
  HWND Make(LONG x, LONG y, LONG cx, LONG cy, LONG colour) {
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "TestFill", "", WS_VISIBLE, x, y, cx, cy, NULLHANDLE,
                                HWND_TOP, 0, nullptr, nullptr);
    WinSetWindowULong(hwnd, QWL_USER, static_cast<ULONG>(colour));
    // The colour word can only be set once the window exists, so the window is invalidated to be
    // painted with it.
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return hwnd;
  }
  static std::string Home() {
    const char* home = std::getenv("PMSHELL_HOME");
    std::string dir = home != nullptr ? home : "/tmp";
    std::error_code ec;
    // A failure here is ignored; it would show up when the snapshot is written.
    std::filesystem::create_directories(dir, ec);
    return dir;
  }
  static unsigned PngPel(cairo_surface_t* png, int x, int rowFromTop) {
    auto* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    // Rows are found by the stride, which may exceed width times four. The mask drops the top byte
    // and leaves red, green and blue.
    return *reinterpret_cast<std::uint32_t*>(data + rowFromTop * stride + x * 4) & 0xFFFFFF;
  }
};

TEST_F(HeadlessDisplayTest, ASnapshotOfSeveralWindowsLaysThemOutAsOnTheDesktop) {
  HWND pad = Make(10, 10, 30, 20, CLR_RED);
  HWND drawer = Make(10, 30, 50, 40, CLR_CYAN);  // above the pad, wider
  pmhost::ProcessPendingMessages();

  std::string path = Home() + "/snapshot.png";
  HWND both[] = {pad, drawer};
  std::string error;
  ASSERT_TRUE(pmhost::WriteSnapshot(both, 2, path.c_str(), &error)) << error;
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // Together the windows span x 10 to 60 and y 10 to 70, hence 50 x 60. The drawer fills the
  // picture's rows 0 to 39 and the pad rows 40 to 59.
  EXPECT_EQ(cairo_image_surface_get_width(png), 50);
  EXPECT_EQ(cairo_image_surface_get_height(png), 60);
  EXPECT_EQ(PngPel(png, 0, 59), 0xFF0000u);  // the pad at the bottom left
  EXPECT_EQ(PngPel(png, 29, 40), 0xFF0000u);
  EXPECT_EQ(PngPel(png, 0, 0), 0x00FFFFu);  // the drawer on top
  EXPECT_EQ(PngPel(png, 49, 39), 0x00FFFFu);
  cairo_surface_destroy(png);

  // One window alone is its own picture.
  ASSERT_TRUE(pmhost::WriteSnapshot(&pad, 1, path.c_str(), &error)) << error;
  png = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(png), 30);
  EXPECT_EQ(cairo_image_surface_get_height(png), 20);
  cairo_surface_destroy(png);
  WinDestroyWindow(pad);
  WinDestroyWindow(drawer);
}

TEST_F(HeadlessDisplayTest, ASnapshotThatCannotBeWrittenSaysWhichFile) {
  HWND w = Make(0, 0, 10, 10, CLR_RED);
  std::string error;
  EXPECT_FALSE(pmhost::WriteSnapshot(&w, 1, "/nonexistent-dir/x.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
  WinDestroyWindow(w);
  error.clear();
  // The handle now names a destroyed window, so this fails for its window and not for its path.
  // The text was cleared first, so it must be a new message.
  EXPECT_FALSE(pmhost::WriteSnapshot(&w, 1, "/tmp/never.png", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
