// A memory device context and presentation space, set up as the clock window does it, with an
// optional 24-bit bitmap selected. Shared by the graphics tests and benchmarks.
#pragma once

#include "gpi/gpi.h"

namespace gpitest {

inline BITMAPINFOHEADER2 Header24(ULONG width, ULONG height) {
  BITMAPINFOHEADER2 header;
  header.cbFix = sizeof header;
  header.cx = width;
  header.cy = height;
  header.cPlanes = 1;
  header.cBitCount = 24;
  return header;
}

struct MemorySpace {
  MemorySpace() {
    DEVOPENSTRUC data{nullptr, "DISPLAY", nullptr, nullptr, nullptr};
    hdc = DevOpenDC(HAB{}, OD_MEMORY, "*", 5, &data, NULLHANDLE);
    SIZEL size{};
    hps = GpiCreatePS(HAB{}, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  }
  // Creates a bitmap from `bits` (rows bottom-up, blue-green-red) and selects it.
  MemorySpace(const BITMAPINFOHEADER2& header, const BYTE* bits) : MemorySpace() {
    bitmap = GpiCreateBitmap(hps, &header, CBM_INIT, bits, &header);
    GpiSetBitmap(hps, bitmap);
  }
  ~MemorySpace() {
    GpiSetBitmap(hps, NULLHANDLE);
    GpiDeleteBitmap(bitmap);
    GpiAssociate(hps, NULLHANDLE);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
  }
  MemorySpace(const MemorySpace&) = delete;
  MemorySpace& operator=(const MemorySpace&) = delete;

  HDC hdc;
  HPS hps;
  HBITMAP bitmap{};
};

}  // namespace gpitest
