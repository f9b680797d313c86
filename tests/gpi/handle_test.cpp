/*
 * Uses spaces, device contexts and bitmaps through handles that are destroyed, null, made up or of
 * another kind, and expects failure to show in the return value. A table pairs call names with
 * small wrappers that turn the calls' differing error values into a bool. The same table runs on a
 * live space, where its calls must succeed, and then on dead handles, where they must fail. The
 * remaining tests create and destroy objects in a set order, checking that old handles stay dead
 * while newer objects keep working.
 */
#include <gtest/gtest.h>

#include <functional>

#include "canvas.h"
#include "memory_space.h"

namespace {

// Every call a drawing space takes, each reporting whether it succeeded.
const std::pair<const char*, std::function<bool(HPS)>> kSpaceCalls[] = {
    {"GpiSetColor", [](HPS h) { return GpiSetColor(h, CLR_RED) != FALSE; }},
    {"GpiQueryColor", [](HPS h) { return GpiQueryColor(h) != GPI_ALTERROR; }},
    {"GpiMove",
     [](HPS h) {
       POINTL p{1, 1};
       return GpiMove(h, &p) != FALSE;
     }},
    {"GpiLine",
     [](HPS h) {
       POINTL p{2, 2};
       return GpiLine(h, &p) != GPI_ERROR;
     }},
    {"GpiPolyLine",
     [](HPS h) {
       POINTL p[2] = {{1, 1}, {3, 1}};
       return GpiPolyLine(h, 2, p) != GPI_ERROR;
     }},
    {"GpiQueryCurrentPosition",
     [](HPS h) {
       POINTL p;
       return GpiQueryCurrentPosition(h, &p) != FALSE;
     }},
    {"GpiSetArcParams",
     [](HPS h) {
       ARCPARAMS a;
       return GpiSetArcParams(h, &a) != FALSE;
     }},
    {"GpiPartialArc",
     [](HPS h) {
       POINTL c{5, 5};
       return GpiPartialArc(h, &c, MAKEFIXED(3, 0), 0, MAKEFIXED(90, 0)) != GPI_ERROR;
     }},
    {"GpiBeginPath",
     [](HPS h) {
       bool ok = GpiBeginPath(h, 1);
       // Closes the bracket again so that the calls after this one on a live space do not run
       // inside an open path. Only the result of the begin counts.
       GpiEndPath(h);
       return ok;
     }},
    {"GpiFillRectIndex",
     [](HPS h) {
       RECTL r{0, 0, 2, 2};
       return GpiFillRectIndex(h, &r, CLR_RED) != FALSE;
     }},
    {"GpiCharStringAt",
     [](HPS h) {
       POINTL p{1, 1};
       return GpiCharStringAt(h, &p, 2, "ab") != GPI_ERROR;
     }},
    {"GpiQueryCharStringPosAt",
     [](HPS h) {
       // Two characters need three positions: the start of each and the end of the last.
       POINTL p{1, 1}, out[3];
       return GpiQueryCharStringPosAt(h, &p, 0, 2, "ab", nullptr, out) != FALSE;
     }},
    {"GpiSetCharBox",
     [](HPS h) {
       SIZEF box{MAKEFIXED(9, 0), MAKEFIXED(9, 0)};
       return GpiSetCharBox(h, &box) != FALSE;
     }},
    {"GpiCreateLogFont",
     [](HPS h) {
       FATTRS f;
       // An id already in use makes the create fail, so 7 is freed first. The delete's own result
       // does not matter, as the id may not be taken yet.
       GpiDeleteSetId(h, 7);
       return GpiCreateLogFont(h, nullptr, 7, &f) != GPI_ERROR;
     }},
    {"GpiSetCharSet", [](HPS h) { return GpiSetCharSet(h, LCID_DEFAULT) != FALSE; }},
};

TEST(Handles, CallsOnADestroyedWindowSpaceFailQuietly) {
  gpitest::Canvas canvas(10, 10);
  HPS hps = canvas.hps();
  // Proves the table's arguments good before the handle dies, so that the failures expected below
  // can be put down to the handle.
  for (const auto& [name, call] : kSpaceCalls) EXPECT_TRUE(call(hps)) << name << " on a live space";
  pmhost::DestroyWindowPS(hps);
  for (const auto& [name, call] : kSpaceCalls) EXPECT_FALSE(call(hps)) << name;
  EXPECT_FALSE(GpiDestroyPS(hps));
  for (const auto& [name, call] : kSpaceCalls) EXPECT_FALSE(call(HPS{})) << name << " on null";
  for (const auto& [name, call] : kSpaceCalls)
    EXPECT_FALSE(call(HPS{0x1234567})) << name << " on garbage";
}

TEST(Handles, AReusedSlotDoesNotReviveAnOldHandle) {
  SIZEL size{};
  HPS first = GpiCreatePS(HAB{}, HDC{}, &size, PU_PELS | GPIT_MICRO);
  // The first space must be gone before the second is made, or its slot could not be given out
  // again.
  ASSERT_TRUE(GpiDestroyPS(first));
  HPS second = GpiCreatePS(HAB{}, HDC{}, &size, PU_PELS | GPIT_MICRO);
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  EXPECT_FALSE(GpiSetColor(first, CLR_RED));
  EXPECT_TRUE(GpiSetColor(second, CLR_RED));
  EXPECT_FALSE(GpiDestroyPS(first));
  EXPECT_TRUE(GpiDestroyPS(second));
}

TEST(Handles, DestroyedDeviceContextsAndBitmapsFailQuietly) {
  HDC hdc = DevOpenDC(HAB{}, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  SIZEL size{};
  HPS hps = GpiCreatePS(HAB{}, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  const BITMAPINFOHEADER2 header = gpitest::Header24(8, 8);
  HBITMAP hbm = GpiCreateBitmap(hps, &header, 0, nullptr, nullptr);
  ASSERT_TRUE(hbm);
  ASSERT_TRUE(GpiDeleteBitmap(hbm));
  EXPECT_FALSE(GpiDeleteBitmap(hbm));
  EXPECT_EQ(GpiSetBitmap(hps, hbm), HBM_ERROR);

  // Eight rows of 8 pels at 3 bytes: 24 bytes a row, already a multiple of four, so no padding is
  // needed.
  BYTE bits[8 * 24] = {};
  EXPECT_EQ(GpiSetBitmapBits(hps, 0, 8, bits, &header), GPI_ALTERROR) << "no bitmap selected";
  const POINTL points[3] = {{0, 0}, {8, 8}, {0, 0}};
  EXPECT_EQ(GpiBitBlt(hps, hps, 3, points, ROP_SRCCOPY, 0), GPI_ERROR);

  // A close that works returns the null handle and one that fails returns the handle it was given,
  // hence the two different expectations for the same call.
  EXPECT_EQ(DevCloseDC(hdc), HDC{});
  EXPECT_EQ(DevCloseDC(hdc), hdc);
  LONG caps[2];
  EXPECT_FALSE(DevQueryCaps(hdc, CAPS_HORIZONTAL_RESOLUTION, 2, caps));
  // A space whose context is closed can select no bitmap.
  HBITMAP other = GpiCreateBitmap(hps, &header, 0, nullptr, nullptr);
  EXPECT_EQ(GpiSetBitmap(hps, other), HBM_ERROR);
  GpiDeleteBitmap(other);
  // The space outlives its closed context and still has to be destroyed by itself.
  EXPECT_TRUE(GpiDestroyPS(hps));
  EXPECT_FALSE(GpiCreateBitmap(hps, &header, 0, nullptr, nullptr));

  // Handles of one kind are never taken for another.
  EXPECT_FALSE(GpiDeleteBitmap(HBITMAP{hps.value}));
}

TEST(Handles, WindowSpacesAreNotDestroyedThroughGpiDestroyPS) {
  gpitest::Canvas canvas(4, 4);
  EXPECT_FALSE(GpiDestroyPS(canvas.hps()));
  // The refused destroy must leave the canvas's space usable.
  EXPECT_TRUE(GpiSetColor(canvas.hps(), CLR_RED));
}

}  // namespace
