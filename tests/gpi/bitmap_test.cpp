/*
 * Tests bitmaps held in memory presentation spaces: creating and selecting them, moving bits in
 * and out, drawing into them, and copying between spaces. Pel data goes in through GpiCreateBitmap
 * or GpiSetBitmapBits, is changed by drawing or GpiBitBlt, and is compared after
 * GpiQueryBitmapBits or, for a window, by reading the canvas's surface. Buffers hold the bottom
 * row first, matching coordinates whose y grows upwards, so a pel's bytes start at y * row bytes +
 * x * 3. A bitmap has to be selected into its space before bits are queried or drawn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"
#include "memory_space.h"

namespace {

using gpitest::Canvas;
using gpitest::MemorySpace;

constexpr LONG kSide = 64;
// Rows of 24-bit bitmaps are padded to a multiple of four bytes; 64 * 3 = 192 already is one, so
// rows follow each other without gaps and the index arithmetic below holds. Another side length
// may need padding added here.
constexpr size_t kRowBytes = kSide * 3;

BITMAPINFOHEADER2 ClockHeader() {
  return gpitest::Header24(kSide, kSide);
}

// Distinct bytes for every pel, bottom row first, blue-green-red.
std::vector<BYTE> Pattern() {
  std::vector<BYTE> bits(kSide * kRowBytes);
  // Stepping by 7 keeps the 192 bytes of a row distinct, and the row number shifts the next row,
  // so a copy that lands a row or a column off shows up. Row 1 begins at i = 192 with 1344 + 1 =
  // 1345, which is 65 as a byte.
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(i * 7 + i / kRowBytes);
  return bits;
}

TEST(MemoryDevice, ReportsNinetySixDotsPerInchAsPelsPerMetre) {
  MemorySpace memory;
  ASSERT_TRUE(memory.hdc);
  ASSERT_TRUE(memory.hps);
  LONG caps[2] = {};
  ASSERT_TRUE(DevQueryCaps(memory.hdc, CAPS_HORIZONTAL_RESOLUTION, 2, caps));
  // 96 dots per inch is 96 / 0.0254 = 3779.5 per metre, rounded up.
  EXPECT_EQ(caps[0], 3780);
  EXPECT_EQ(caps[1], 3780);
  EXPECT_FALSE(DevOpenDC(HAB{}, 2, "*", 0, nullptr, NULLHANDLE)) << "only memory contexts";
}

TEST(Bitmaps, BitsRoundTripAndDrawingLandsBottomUp) {
  MemorySpace memory;
  const BITMAPINFOHEADER2 header = ClockHeader();
  const std::vector<BYTE> pattern = Pattern();
  HBITMAP bitmap = GpiCreateBitmap(memory.hps, &header, CBM_INIT, pattern.data(), &header);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(GpiSetBitmap(memory.hps, bitmap), HBITMAP{});

  std::vector<BYTE> read(pattern.size());
  ASSERT_EQ(GpiQueryBitmapBits(memory.hps, 0, kSide, read.data(), &header), kSide);
  EXPECT_EQ(read, pattern);

  // Reset to pale gray as the clock does, then draw one red pel at the lower left.
  std::vector<BYTE> gray(pattern.size(), 0xCC);
  EXPECT_EQ(GpiSetBitmapBits(memory.hps, 0, kSide, gray.data(), &header), kSide);
  // The right and top edges are excluded, so this is the single pel (0, 0).
  RECTL corner{0, 0, 1, 1};
  GpiFillRectIndex(memory.hps, &corner, CLR_RED);
  POINTL top{63, 63};
  GpiSetColor(memory.hps, CLR_DARKCYAN);
  GpiMove(memory.hps, &top);
  // A line includes its end point, so one drawn to where it starts sets just that pel.
  GpiLine(memory.hps, &top);
  GpiQueryBitmapBits(memory.hps, 0, kSide, read.data(), &header);
  // Red is 00 00 FF in blue-green-red order; the fourth byte is the untouched gray of the pel to
  // the right.
  EXPECT_EQ((std::vector<BYTE>(read.begin(), read.begin() + 4)),
            (std::vector<BYTE>{0x00, 0x00, 0xFF, 0xCC}));
  // The top right pel (63, 63) is the last in the buffer, at 12288 - 3 = 12285.
  const size_t last = read.size() - 3;
  EXPECT_EQ((std::vector<BYTE>(read.begin() + last, read.end())),
            (std::vector<BYTE>{0x80, 0x80, 0x00}));

  // Scans past the top are not written; a malformed request is an error.
  EXPECT_EQ(GpiSetBitmapBits(memory.hps, 60, 10, gray.data(), &header), 4);
  // A negative first scan is refused outright, unlike the overrun above, where scans 60 to 63
  // exist and are counted.
  EXPECT_EQ(GpiSetBitmapBits(memory.hps, -1, 1, gray.data(), &header), GPI_ALTERROR);

  // Selecting nothing hands back the bitmap selected until now and frees it from the space, which
  // must come before deleting it.
  EXPECT_EQ(GpiSetBitmap(memory.hps, NULLHANDLE), bitmap);
  EXPECT_TRUE(GpiDeleteBitmap(bitmap));
}

TEST(Bitmaps, RejectsFormatsItCannotHold) {
  MemorySpace memory;
  BITMAPINFOHEADER2 header = ClockHeader();
  header.cBitCount = 8;
  EXPECT_FALSE(GpiCreateBitmap(memory.hps, &header, 0, nullptr, nullptr));
  header = ClockHeader();
  // At 24 bits a pel, one row needs 0x40000000 * 24 bits, which wraps to 0 in 32-bit arithmetic.
  header.cx = 0x40000000;
  EXPECT_FALSE(GpiCreateBitmap(memory.hps, &header, 0, nullptr, nullptr));
  header = ClockHeader();
  EXPECT_FALSE(GpiCreateBitmap(memory.hps, &header, CBM_INIT, nullptr, &header));
}

TEST(Bitmaps, InitialBitsFillOnlyTheRowsTheirTableNames) {
  MemorySpace memory;
  const BITMAPINFOHEADER2 header = gpitest::Header24(4, 4);
  // The data's own header gives it two rows of 12 bytes, the 24 bytes in `red`; taking the
  // bitmap's four rows instead would read past the vector's end.
  const BITMAPINFOHEADER2 twoRows = gpitest::Header24(4, 2);
  const std::vector<BYTE> red = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255,
                                 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  HBITMAP bitmap = GpiCreateBitmap(memory.hps, &header, CBM_INIT, red.data(), &twoRows);
  ASSERT_TRUE(bitmap);
  GpiSetBitmap(memory.hps, bitmap);
  std::vector<BYTE> read(4 * 12);
  GpiQueryBitmapBits(memory.hps, 0, 4, read.data(), &header);
  EXPECT_EQ(std::vector<BYTE>(read.begin(), read.begin() + 24), red);
  EXPECT_EQ(std::vector<BYTE>(read.begin() + 24, read.end()), std::vector<BYTE>(24, 0));
  GpiSetBitmap(memory.hps, NULLHANDLE);
  GpiDeleteBitmap(bitmap);
}

TEST(BitBlt, CopiesTheBitmapIntoTheVisiblePartOfAWindow) {
  const BITMAPINFOHEADER2 header = ClockHeader();
  const std::vector<BYTE> pattern = Pattern();
  MemorySpace memory(header, pattern.data());

  // A 64 x 64 clock window at (10, 6) whose top 14 rows are hidden by a window above it.
  Canvas canvas(90, 80, 10, 6, {RECTL{10, 6, 74, 56}});
  const HPS window = canvas.hps();
  pmhost::Surface* surface = canvas.surface();
  // Target lower left, target upper right (excluded), then source lower left; with three points
  // the source has the target's size, so nothing is scaled.
  const POINTL points[3] = {{0, 0}, {64, 64}, {0, 0}};
  ASSERT_EQ(GpiBitBlt(window, memory.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);

  for (LONG y = 0; y < 80; ++y) {
    for (LONG x = 0; x < 90; ++x) {
      const uint32_t pel = canvas.SurfacePel(x, y);
      const LONG bx = x - 10, by = y - 6;
      // The visible area ends at surface row 56, which is window row 56 - 6 = 50.
      if (bx >= 0 && bx < 64 && by >= 0 && by < 50) {
        const BYTE* bgr = &pattern[by * kRowBytes + bx * 3];
        ASSERT_EQ(pel, (uint32_t{bgr[2]} << 16) | (bgr[1] << 8) | bgr[0]) << x << "," << y;
      } else {
        ASSERT_EQ(pel, gpitest::kPaleGray) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(surface->dirty, (RECTL{10, 6, 74, 56}));

  // The same picture again changes nothing and leaves nothing for the display to send; one
  // changed square of it is all that is marked, where it lies on the window.
  surface->dirty = RECTL{};
  ASSERT_EQ(GpiBitBlt(window, memory.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(surface->dirty, RECTL{});
  // In bitmap coordinates; the window's origin (10, 6) moves it to (30, 36)-(33, 39) on the
  // surface.
  const RECTL lamp{20, 30, 23, 33};
  GpiFillRectIndex(memory.hps, &lamp, CLR_RED);
  ASSERT_EQ(GpiBitBlt(window, memory.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(surface->dirty, (RECTL{30, 36, 33, 39}));
  EXPECT_EQ(canvas.SurfacePel(31, 37), gpitest::kRed);

  EXPECT_EQ(GpiBitBlt(window, memory.hps, 3, points, 0x66, BBO_IGNORE), GPI_ERROR);
}

TEST(BitBlt, CopiesBetweenMemorySpacesWithOffsets) {
  const BITMAPINFOHEADER2 header = ClockHeader();
  const std::vector<BYTE> pattern = Pattern();
  const std::vector<BYTE> gray(pattern.size(), 0xCC);
  MemorySpace from(header, pattern.data()), to(header, gray.data());
  // Source pels (40..63, 50..63) to target (0.., 0..); the part past the source's edge is skipped.
  const POINTL points[3] = {{0, 0}, {30, 20}, {40, 50}};
  ASSERT_EQ(GpiBitBlt(to.hps, from.hps, 3, points, ROP_SRCCOPY, 0), GPI_OK);
  std::vector<BYTE> read(pattern.size());
  GpiQueryBitmapBits(to.hps, 0, kSide, read.data(), &header);
  for (LONG y = 0; y < kSide; ++y) {
    for (LONG x = 0; x < kSide; ++x) {
      // The target asks for 30 x 20 pels, but from (40, 50) the source has only 64 - 40 = 24
      // columns and 64 - 50 = 14 rows.
      const bool copied = x < 24 && y < 14;
      const BYTE* got = &read[y * kRowBytes + x * 3];
      const BYTE* want = copied ? &pattern[(y + 50) * kRowBytes + (x + 40) * 3] : &gray[0];
      ASSERT_EQ(std::vector<BYTE>(got, got + 3), std::vector<BYTE>(want, want + 3))
          << x << "," << y;
    }
  }
}

// A copy within one bitmap whose source and target overlap reads every source pel before it
// is overwritten, whichever way it moves.
TEST(BitBlt, OverlappingCopiesWithinOneBitmapMoveThePicture) {
  const BITMAPINFOHEADER2 header = ClockHeader();
  const std::vector<BYTE> pattern = Pattern();
  struct Case {
    LONG dx, dy;  // target minus source
  } cases[] = {{0, 5}, {0, -5}, {7, 0}, {-7, 0}, {3, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "move " << c.dx << "," << c.dy);
    MemorySpace memory(header, pattern.data());
    // The 40 x 40 square stays between 3 and 57 in every case, so no edge clips it and each target
    // pel has a source to compare with.
    const POINTL points[3] = {{10 + c.dx, 10 + c.dy}, {50 + c.dx, 50 + c.dy}, {10, 10}};
    ASSERT_EQ(GpiBitBlt(memory.hps, memory.hps, 3, points, ROP_SRCCOPY, 0), GPI_OK);
    std::vector<BYTE> read(pattern.size());
    GpiQueryBitmapBits(memory.hps, 0, kSide, read.data(), &header);
    for (LONG y = 10 + c.dy; y < 50 + c.dy; ++y) {
      for (LONG x = 10 + c.dx; x < 50 + c.dx; ++x) {
        const BYTE* got = &read[y * kRowBytes + x * 3];
        const BYTE* want = &pattern[(y - c.dy) * kRowBytes + (x - c.dx) * 3];
        ASSERT_EQ(std::vector<BYTE>(got, got + 3), std::vector<BYTE>(want, want + 3))
            << x << "," << y;
      }
    }
  }
}

}  // namespace
