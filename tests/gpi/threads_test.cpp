#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "canvas.h"
#include "gpi/text_testing.h"
#include "memory_space.h"

namespace {

constexpr int kRounds = 300;

// The clock's arrangement: one thread draws into a memory bitmap while another copies the same
// bitmap into a window, and a third makes and destroys spaces of its own meanwhile.
TEST(Threads, DrawingIntoABitmapWhileItIsCopiedAndHandlesChurn) {
  const BITMAPINFOHEADER2 header = gpitest::Header24(64, 64);
  const std::vector<BYTE> gray(64 * 192, 0xCC);
  gpitest::MemorySpace clock(header, gray.data());
  HPS memory = clock.hps;
  SIZEL size{};
  gpitest::Canvas window(64, 64, 0, 0, 43);

  std::thread drawer([&] {
    for (int i = 0; i < kRounds; ++i) {
      GpiSetBitmapBits(memory, 0, 64, gray.data(), &header);
      RECTL lamp{1 + (i % 9) * 6, 58, 5 + (i % 9) * 6, 62};
      GpiFillRectIndex(memory, &lamp, CLR_RED);
      GpiSetColor(memory, CLR_BLACK);
      POINTL at{2, 2};
      GpiCharStringAt(memory, &at, 5, "12:07");
    }
    RECTL mark{0, 0, 1, 1};
    GpiFillRectIndex(memory, &mark, CLR_RED);
  });
  std::thread painter([&] {
    const POINTL points[3] = {{0, 0}, {64, 64}, {0, 0}};
    for (int i = 0; i < kRounds; ++i) {
      std::lock_guard guard(window.surface()->lock);
      GpiBitBlt(window.hps(), memory, 3, points, ROP_SRCCOPY, BBO_IGNORE);
    }
  });
  std::thread churn([&] {
    for (int i = 0; i < kRounds; ++i) {
      HPS other = GpiCreatePS(HAB{}, HDC{}, &size, PU_PELS | GPIT_MICRO);
      GpiSetColor(other, CLR_RED);
      GpiDestroyPS(other);
      EXPECT_FALSE(GpiSetColor(other, CLR_RED));
    }
  });
  drawer.join();
  painter.join();
  churn.join();

  // After both are done, one more copy shows the drawer's last mark.
  const POINTL points[3] = {{0, 0}, {64, 64}, {0, 0}};
  GpiBitBlt(window.hps(), memory, 3, points, ROP_SRCCOPY, BBO_IGNORE);
  EXPECT_EQ(window.Pel(0, 0), gpitest::kRed);
}

// Threads that meet the same new glyphs at once each make or find their images, and every text
// they draw has the pels of Cairo's own text path.
TEST(Threads, TextFromGlyphImagesOnManyThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kTexts = 20;
  const char* const text = "0123456789.-:kMG MEM SFS ASS CPU c:";
  auto draw = [text] {
    gpitest::Canvas canvas(280, 20, 0, 0, 44, "9.Helv");  // a size no other test here uses
    GpiSetColor(canvas.hps(), CLR_DARKCYAN);
    const POINTL at{2, 4};
    GpiCharStringAt(canvas.hps(), &at, static_cast<LONG>(std::strlen(text)), text);
    return canvas.SurfacePels();
  };
  pmhost::DrawTextThroughCairo(true);
  const std::vector<std::uint32_t> expected = draw();
  pmhost::DrawTextThroughCairo(false);
  const std::size_t madeBefore = pmhost::GlyphImagesMade();

  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kTexts; ++i) EXPECT_TRUE(draw() == expected);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(pmhost::GlyphImagesMade(), madeBefore);
}

}  // namespace
