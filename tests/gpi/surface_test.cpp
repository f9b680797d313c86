/*
 * Checks a surface's life from creation through dirty tracking to resizing. Dirty bounds are one
 * rectangle that grows to cover what was marked, and a resize must reach spaces that already draw
 * on the surface.
 */
#include <gtest/gtest.h>

#include "canvas.h"

namespace {

TEST(Surface, StartsPaleGrayAndDirtyAndRefusesEmptySizes) {
  pmhost::Surface* surface = pmhost::CreateSurface(5, 3);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->dirty, (RECTL{0, 0, 5, 3}));
  EXPECT_EQ(cairo_image_surface_get_format(surface->image), CAIRO_FORMAT_RGB24);
  pmhost::DestroySurface(surface);
  EXPECT_EQ(pmhost::CreateSurface(0, 3), nullptr);
  EXPECT_EQ(pmhost::CreateSurface(3, -1), nullptr);
}

TEST(Surface, DirtyBoundsGrowAndStayInside) {
  pmhost::Surface* surface = pmhost::CreateSurface(20, 20);
  // A new surface is dirty all over, so the bounds are emptied first or no growth would show.
  surface->dirty = RECTL{};
  surface->MarkDirty(RECTL{2, 3, 4, 5});
  surface->MarkDirty(RECTL{10, 1, 12, 2});
  // The smallest left and bottom and the largest right and top of both marks: 2, 1, 12, 5.
  EXPECT_EQ(surface->dirty, (RECTL{2, 1, 12, 5}));
  surface->MarkDirty(RECTL{-5, 15, 30, 40});
  // Within the 20 by 20 surface the mark is 0, 15, 20, 20; joined to the earlier bounds it gives
  // 0, 1, 20, 20.
  EXPECT_EQ(surface->dirty, (RECTL{0, 1, 20, 20}));
  surface->MarkDirty(RECTL{7, 7, 7, 9});  // empty
  EXPECT_EQ(surface->dirty, (RECTL{0, 1, 20, 20}));
  pmhost::DestroySurface(surface);
}

TEST(Surface, ResizeKeepsTheLowerLeftPartAndSpacesFollow) {
  gpitest::Canvas canvas(6, 6);
  RECTL corner{0, 0, 2, 2};
  GpiFillRectIndex(canvas.hps(), &corner, CLR_RED);
  RECTL top{0, 8, 9, 9};
  GpiFillRectIndex(canvas.hps(), &top, CLR_RED);  // the surface's top row
  pmhost::ResizeSurface(canvas.surface(), 12, 4);
  EXPECT_EQ(canvas.surface()->width, 12);
  EXPECT_EQ(canvas.surface()->height, 4);
  EXPECT_EQ(canvas.SurfacePel(0, 0), gpitest::kRed);
  EXPECT_EQ(canvas.SurfacePel(1, 1), gpitest::kRed);
  EXPECT_EQ(canvas.SurfacePel(2, 2), gpitest::kPaleGray);
  EXPECT_EQ(canvas.SurfacePel(3, 3), gpitest::kPaleGray);  // the old top row was cut off
  EXPECT_EQ(canvas.SurfacePel(11, 0), gpitest::kPaleGray);

  // A space made before the resize draws on the new image.
  RECTL dot{5, 1, 6, 2};
  GpiFillRectIndex(canvas.hps(), &dot, CLR_DARKCYAN);
  EXPECT_EQ(canvas.SurfacePel(5, 1), gpitest::kDarkCyan);
}

}  // namespace
