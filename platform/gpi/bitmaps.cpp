#include <algorithm>
#include <cstring>

#include "gpi/presentation_space.h"

using pmhost::gpi::Bitmap;
using pmhost::gpi::BitmapTable;
using pmhost::gpi::SpaceScope;

namespace {

// Large enough for any screen; keeps the size arithmetic far from overflow.
constexpr ULONG kMaxSide = 16384;

// Bytes of one row of 24-bit pels, padded to a multiple of 4.
size_t RowBytes(ULONG width) {
  return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
}

bool IsSupportedFormat(const BITMAPINFOHEADER2* info) {
  return info && info->cBitCount == 24 && info->cx > 0 && info->cx <= kMaxSide;
}

// Rows of the platform's format run bottom-up with pels in blue, green, red order; a Cairo image
// runs top-down with 32-bit pels. Converts `scans` rows from bitmap row `first` on.
void WriteRows(Bitmap& bitmap, LONG first, LONG scans, const BYTE* bits, ULONG bitsWidth) {
  cairo_surface_flush(bitmap.image);
  unsigned char* data = cairo_image_surface_get_data(bitmap.image);
  const int stride = cairo_image_surface_get_stride(bitmap.image);
  const ULONG width = std::min<ULONG>(bitsWidth, bitmap.width);
  for (LONG row = 0; row < scans; ++row) {
    const BYTE* from = bits + static_cast<size_t>(row) * RowBytes(bitsWidth);
    auto* to = reinterpret_cast<uint32_t*>(
        data + static_cast<size_t>(bitmap.height - 1 - (first + row)) * stride);
    for (ULONG x = 0; x < width; ++x, from += 3)
      to[x] = (uint32_t{from[2]} << 16) | (uint32_t{from[1]} << 8) | from[0];
  }
  cairo_surface_mark_dirty(bitmap.image);
}

void ReadRows(Bitmap& bitmap, LONG first, LONG scans, BYTE* bits, ULONG bitsWidth) {
  cairo_surface_flush(bitmap.image);
  const unsigned char* data = cairo_image_surface_get_data(bitmap.image);
  const int stride = cairo_image_surface_get_stride(bitmap.image);
  const ULONG width = std::min<ULONG>(bitsWidth, bitmap.width);
  for (LONG row = 0; row < scans; ++row) {
    BYTE* to = bits + static_cast<size_t>(row) * RowBytes(bitsWidth);
    const auto* from = reinterpret_cast<const uint32_t*>(
        data + static_cast<size_t>(bitmap.height - 1 - (first + row)) * stride);
    for (ULONG x = 0; x < width; ++x, to += 3) {
      to[0] = from[x] & 0xFF;
      to[1] = (from[x] >> 8) & 0xFF;
      to[2] = (from[x] >> 16) & 0xFF;
    }
  }
}

// The scans of a request that fall inside the bitmap; -1 when the request is malformed.
LONG ScansInside(const Bitmap& bitmap, LONG lScanStart, LONG lScans) {
  if (lScanStart < 0 || lScans < 0) return -1;
  if (lScanStart >= bitmap.height) return 0;
  return std::min(lScans, bitmap.height - lScanStart);
}

// Runs `copy` on the selected bitmap's scans that a bits request names; the number of scans
// copied, or GPI_ALTERROR for a request that cannot be served.
template <class Buffer, class Copy>
LONG WithScans(HPS hps, LONG lScanStart, LONG lScans, Buffer* buffer, const BITMAPINFOHEADER2* info,
               Copy copy) {
  SpaceScope scope(hps);
  if (!scope || !scope.bitmap() || !buffer || !IsSupportedFormat(info)) return GPI_ALTERROR;
  Bitmap& bitmap = *scope.bitmap();
  const LONG scans = ScansInside(bitmap, lScanStart, lScans);
  if (scans < 0) return GPI_ALTERROR;
  copy(bitmap, lScanStart, scans, buffer, info->cx);
  return scans;
}

}  // namespace

HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions,
                        const BYTE* pbInitData, const BITMAPINFOHEADER2* pbmiInfoTable) {
  if (!SpaceScope(hps)) return NULLHANDLE;
  if (!pbmpNew || pbmpNew->cbFix < 16 || pbmpNew->cPlanes != 1 || !IsSupportedFormat(pbmpNew) ||
      pbmpNew->cy == 0 || pbmpNew->cy > kMaxSide)
    return NULLHANDLE;
  const bool init = flOptions & CBM_INIT;
  if (init && (!pbInitData || !IsSupportedFormat(pbmiInfoTable))) return NULLHANDLE;

  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = static_cast<LONG>(pbmpNew->cx);
  bitmap->height = static_cast<LONG>(pbmpNew->cy);
  bitmap->image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap->width, bitmap->height);
  if (cairo_surface_status(bitmap->image) != CAIRO_STATUS_SUCCESS) return NULLHANDLE;
  if (init) {
    // The initial bits hold as many rows as their table says, never more than the bitmap has.
    const ULONG rows =
        pbmiInfoTable->cy ? std::min<ULONG>(pbmiInfoTable->cy, pbmpNew->cy) : pbmpNew->cy;
    WriteRows(*bitmap, 0, static_cast<LONG>(rows), pbInitData, pbmiInfoTable->cx);
  }
  return HBITMAP{BitmapTable().Add(std::move(bitmap))};
}

HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
  SpaceScope scope(hps);
  if (!scope || scope.ps().isWindow) return HBM_ERROR;
  auto& ps = scope.ps();
  std::shared_ptr<Bitmap> bitmap;
  if (hbm) {
    // Only a space on a memory device context can hold a bitmap.
    if (!pmhost::gpi::DeviceContextTable().Find(ps.hdc)) return HBM_ERROR;
    bitmap = BitmapTable().Find(hbm.value);
    if (!bitmap) return HBM_ERROR;
  }
  HBITMAP previous{ps.hbitmap};
  ps.bitmap = std::move(bitmap);
  ps.hbitmap = hbm.value;
  return previous;
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
  return BitmapTable().Remove(hbm.value) ? TRUE : FALSE;
}

LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, const BYTE* pbBuffer,
                      const BITMAPINFOHEADER2* pbmiInfoTable) {
  return WithScans(hps, lScanStart, lScans, pbBuffer, pbmiInfoTable, WriteRows);
}

LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, BYTE* pbBuffer,
                        const BITMAPINFOHEADER2* pbmiInfoTable) {
  return WithScans(hps, lScanStart, lScans, pbBuffer, pbmiInfoTable, ReadRows);
}
