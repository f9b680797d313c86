// What painting puts on a window's surface: clipping among parents, children and siblings,
// the update region, and the edges of filled rectangles.
#include "pm/testing_hooks.h"
#include "pm_fixture.h"

namespace {

using PaintingTest = PmTest;

// Written as 0xRRGGBB, the form that ReadPel returns. Pale gray is what the tests expect from a
// static control and from a recording window that was given no colour.
constexpr long kRed = 0xFF0000, kCyan = 0x00FFFF, kWhite = 0xFFFFFF, kPaleGray = 0xCCCCCC,
               kDarkRed = 0x800000;

TEST_F(PaintingTest, ChildrenAreClippedFromTheirParentAndSiblingsAboveClipThoseBelow) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 100, 80, 0, WS_VISIBLE, CLR_RED);
  HWND below = Make(top, 10, 10, 20, 20, 1, WS_VISIBLE, CLR_CYAN);
  Make(top, 20, 20, 20, 20, 2, WS_VISIBLE, CLR_WHITE);  // above, overlapping `below`
  HWND statik = WinCreateWindow(top, WC_STATIC, "", WS_VISIBLE, 60, 10, 10, 10, top, HWND_TOP, 3,
                                nullptr, nullptr);
  pmhost::ProcessPendingMessages();

  struct Pel {
    LONG x, y;
    // The cyan child covers 10 to 29 both ways and the white one 20 to 39, so 19,29 is still cyan
    // while 20,20 is already white. At 40,40 the parent shows again.
    long rgb;
  } pels[] = {
      {9, 9, kRed},     {10, 10, kCyan},     {29, 19, kCyan},     {19, 29, kCyan},
      {20, 20, kWhite}, {29, 29, kWhite},    {39, 39, kWhite},    {40, 40, kRed},
      {30, 15, kRed},   {60, 10, kPaleGray}, {69, 19, kPaleGray}, {70, 19, kRed},
  };
  for (const Pel& p : pels) {
    EXPECT_EQ(pmhost::ReadPel(top, p.x, p.y), p.rgb) << p.x << "," << p.y;
  }
  // Reading through the child uses the child's own pels.
  EXPECT_EQ(pmhost::ReadPel(below, 0, 0), kCyan);
  // The child is 20 wide, so its last column is 19; a pel outside the window reads as -1.
  EXPECT_EQ(pmhost::ReadPel(below, 20, 0), -1);
  EXPECT_EQ(pmhost::ReadPel(statik, 9, 9), kPaleGray);

  // The parent repainting everything still leaves its children's pels alone.
  WinSetWindowPtr(top, QWL_USER, reinterpret_cast<void*>(std::intptr_t{CLR_DARKRED} + 100));
  // FALSE leaves the children out, so they do not repaint and cannot hide a parent that drew over
  // them.
  WinInvalidateRect(top, nullptr, FALSE);
  WinUpdateWindow(top);
  EXPECT_EQ(pmhost::ReadPel(top, 9, 9), kDarkRed);
  EXPECT_EQ(pmhost::ReadPel(top, 10, 10), kCyan);
  EXPECT_EQ(pmhost::ReadPel(top, 25, 25), kWhite);
}

TEST_F(PaintingTest, APaintCoversOnlyTheUpdateRegion) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 60, 60, 0, WS_VISIBLE, CLR_RED);
  pmhost::ProcessPendingMessages();
  // The word holds the colour index plus 100, and RecordingProc subtracts the 100 again; a null
  // word means no fill. Storing it repaints nothing by itself.
  WinSetWindowPtr(top, QWL_USER, reinterpret_cast<void*>(std::intptr_t{CLR_CYAN} + 100));
  // Right and top are exclusive, so the area covers pels 10 to 19 both ways.
  RECTL area{10, 10, 20, 20};
  WinInvalidateRect(top, &area, FALSE);
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(pmhost::ReadPel(top, 10, 10), kCyan);
  EXPECT_EQ(pmhost::ReadPel(top, 19, 19), kCyan);
  EXPECT_EQ(pmhost::ReadPel(top, 20, 20), kRed);
  EXPECT_EQ(pmhost::ReadPel(top, 9, 9), kRed);
}

TEST_F(PaintingTest, FillRectCoversLeftAndBottomEdgesButNotRightAndTop) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 40, 40);
  HWND child = Make(top, 5, 5, 30, 30, 1);
  pmhost::ProcessPendingMessages();
  HPS hps = WinGetPS(child);
  ASSERT_TRUE(hps);
  // The order is left, bottom, right, top, with y counted upwards: columns 2 to 11 and rows 3 to
  // 12 are filled. The reads below probe the corners just inside and the pels just outside.
  RECTL r{2, 3, 12, 13};
  EXPECT_TRUE(WinFillRect(hps, &r, CLR_DARKRED));
  EXPECT_TRUE(WinReleasePS(hps));
  EXPECT_FALSE(WinReleasePS(hps));  // a second release finds nothing
  EXPECT_EQ(pmhost::ReadPel(child, 2, 3), kDarkRed);
  EXPECT_EQ(pmhost::ReadPel(child, 11, 12), kDarkRed);
  EXPECT_NE(pmhost::ReadPel(child, 12, 12), kDarkRed);
  EXPECT_NE(pmhost::ReadPel(child, 11, 13), kDarkRed);
  EXPECT_NE(pmhost::ReadPel(child, 1, 3), kDarkRed);
  // Filling past the child's edge stays inside the child.
  hps = WinGetPS(child);
  // The child lies at 5 to 34 in its parent, so the parent's pels at 4 and 35 must stay gray while
  // 34 turns cyan.
  RECTL all{-10, -10, 100, 100};
  WinFillRect(hps, &all, CLR_CYAN);
  WinReleasePS(hps);
  EXPECT_EQ(pmhost::ReadPel(top, 4, 4), kPaleGray);
  EXPECT_EQ(pmhost::ReadPel(top, 35, 35), kPaleGray);
  EXPECT_EQ(pmhost::ReadPel(top, 34, 34), kCyan);
}

TEST_F(PaintingTest, HiddenWindowsNeitherPaintNorShowAndResizingGrowsTheSurface) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 50, 50, 0, WS_VISIBLE, CLR_RED);
  // Made without WS_VISIBLE over the corner that is read next, where its cyan would show if it
  // painted.
  HWND hidden = Make(top, 0, 0, 10, 10, 1, 0, CLR_CYAN);
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(pmhost::ReadPel(top, 5, 5), kRed);
  MessageLog::Instance().Take();
  WinInvalidateRect(hidden, nullptr, FALSE);
  pmhost::ProcessPendingMessages();
  EXPECT_TRUE(MessageLog::Instance().Take({WM_PAINT}).empty());

  // Only SWP_SIZE is given, so the position passed is not applied.
  WinSetWindowPos(top, HWND_TOP, 0, 0, 120, 60, SWP_SIZE);
  pmhost::ProcessPendingMessages();
  // This pel was outside the old 50 by 50 surface, so red proves both that the surface grew and
  // that the new part was painted.
  EXPECT_EQ(pmhost::ReadPel(top, 119, 59), kRed);
  EXPECT_EQ(pmhost::ReadPel(top, 120, 59), -1);
}

}  // namespace
