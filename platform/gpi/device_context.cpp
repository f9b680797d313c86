#include "gpi/presentation_space.h"

namespace {

// 96 dots per inch, the resolution the fonts' point sizes assume.
constexpr LONG kPelsPerMetre = 3780;

}  // namespace

HDC DevOpenDC(HAB, LONG lType, PCSZ, LONG, const DEVOPENSTRUC*, HDC) {
  if (lType != OD_MEMORY) return NULLHANDLE;
  return HDC{pmhost::gpi::DeviceContextTable().Add(std::make_shared<pmhost::gpi::DeviceContext>())};
}

HDC DevCloseDC(HDC hdc) {
  // A space still associated with it finds the context gone and can select no more bitmaps.
  return pmhost::gpi::DeviceContextTable().Remove(hdc.value) ? HDC{} : hdc;
}

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, LONG* alArray) {
  if (!pmhost::gpi::DeviceContextTable().Find(hdc.value) || lStart < 0 || lCount < 0 ||
      (lCount > 0 && !alArray))
    return FALSE;
  for (LONG i = 0; i < lCount; ++i) {
    const LONG item = lStart + i;
    alArray[i] = (item == CAPS_HORIZONTAL_RESOLUTION || item == CAPS_VERTICAL_RESOLUTION)
                     ? kPelsPerMetre
                     : 0;
  }
  return TRUE;
}
