// The objects behind the graphics handles and the scope through which every drawing call reaches
// its presentation space. Internal to the graphics part of the platform.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "gpi/fonts.h"
#include "gpi/gpi.h"
#include "handle_table.h"

namespace pmhost {
struct Surface;
}

namespace pmhost::gpi {

// A 24-bit bitmap held as a Cairo image. Its own mutex guards the pixels, because one thread may
// draw into it while another copies it to a window.
struct Bitmap {
  std::mutex lock;
  cairo_surface_t* image = nullptr;
  LONG width = 0;
  LONG height = 0;
  ~Bitmap() { cairo_surface_destroy(image); }
};

// Only memory device contexts exist; they carry no state besides their existence.
struct DeviceContext {};

// One step of a path, in the space's pels.
struct PathStep {
  enum Kind { kMove, kLine, kArc } kind = kMove;
  double x = 0, y = 0;        // end point of a move or line; centre of an arc
  double matrix[4] = {};      // an arc's unit circle to pels: xx, yx, xy, yy
  double start = 0, end = 0;  // an arc's angles in radians
};

struct PresentationSpace {
  std::mutex lock;
  bool isWindow = false;

  // A window space: where it draws on the window's surface.
  Surface* surface = nullptr;
  LONG originX = 0;
  LONG originY = 0;
  std::vector<RECTL> visible;
  ULONG windowId = 0;

  // A memory space: its device context and selected bitmap.
  std::uint32_t hdc = 0;
  std::uint32_t hbitmap = 0;
  std::shared_ptr<Bitmap> bitmap;

  // The Cairo context for the current target, made on first use.
  cairo_t* cr = nullptr;
  cairo_surface_t* crTarget = nullptr;

  LONG color = CLR_DEFAULT;
  bool rgbColors = false;  // colours are 0xRRGGBB values, not indices
  POINTL position{};
  ARCPARAMS arcParams{};
  bool inPath = false;
  std::vector<PathStep> path;

  FontRequest defaultFont;
  std::map<LONG, FontRequest> logicalFonts;
  LONG charSet = LCID_DEFAULT;
  SIZEF charBox{};

  ~PresentationSpace();
};

SharedHandleTable<PresentationSpace>& SpaceTable();
SharedHandleTable<DeviceContext>& DeviceContextTable();
SharedHandleTable<Bitmap>& BitmapTable();

// Looks up a presentation space and holds it, and the pixels it draws on, for one call. Every
// graphics call on a space goes through this, so a destroyed handle fails quietly.
class SpaceScope {
 public:
  // `lockBitmap` false leaves the selected bitmap's mutex to the caller, who takes it together
  // with another bitmap's.
  explicit SpaceScope(HPS hps, bool lockBitmap = true);
  explicit operator bool() const { return ps_ != nullptr; }
  PresentationSpace& ps() { return *ps_; }
  const std::shared_ptr<Bitmap>& bitmap() const { return bitmap_; }

  // The Cairo context in the space's pels (origin lower left, y up); null when the space has
  // nothing to draw on (a memory space without a bitmap).
  cairo_t* Context();
  // Records that pels in [x0, x1) x [y0, y1) of the space may have changed.
  void MarkDrawn(double x0, double y0, double x1, double y1);
  // Same for what the current Cairo path will touch when filled or stroked.
  void MarkPathDrawn(bool stroke);
  // Fills the pels from the left and bottom edges up to, not including, the right and top ones
  // with an opaque 0xRRGGBB, inside what the space may draw into; the current path stays.
  void FillPels(const RECTL& area, ULONG rgb);
  // Sets the pels that a mask covers (nonzero bytes, `width` x `height`, rows top-down) to an
  // opaque 0xRRGGBB, inside what the space may draw into. (left, top) is the space pel of the
  // mask's first byte. Marks nothing drawn: the caller does.
  void FillMask(LONG left, LONG top, int width, int height, const unsigned char* covered,
                ULONG rgb);

 private:
  // The image the space draws on, the space's origin on it and the image's rectangles (lower
  // left origin, right and top exclusive) that the space may draw into.
  struct Pels {
    cairo_surface_t* image = nullptr;
    LONG originX = 0, originY = 0;
    std::span<const RECTL> clip;
    RECTL wholeBitmap{};
  };
  // False when the space has nothing to draw on.
  bool FindPels(Pels* pels);

  std::shared_ptr<PresentationSpace> ps_;
  std::unique_lock<std::mutex> psLock_;
  std::shared_ptr<Bitmap> bitmap_;
  std::unique_lock<std::mutex> bitmapLock_;
};

// The 0xRRGGBB of a colour index, or of an 0xRRGGBB value when `rgb`.
ULONG ColorRgb(LONG color, bool rgb);
// Sets the Cairo source to a colour index, or to an 0xRRGGBB value when `rgb`.
void SetSourceColor(cairo_t* cr, LONG color, bool rgb = false);

}  // namespace pmhost::gpi
