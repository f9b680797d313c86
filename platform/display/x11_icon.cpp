// The icon of the program's decorated windows: a small pie of a disk's free space on a pale
// panel, drawn with Cairo at the sizes window managers ask for most.
#include <X11/Xatom.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "display/x11_properties.h"

namespace pmhost {
namespace {

constexpr int kSizes[] = {16, 32, 48};

void DrawIcon(cairo_t* cr, int size) {
  double s = size;
  cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);  // the panel's pale grey
  cairo_rectangle(cr, 0, 0, s, s);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_set_line_width(cr, std::max(1.0, s / 16));
  cairo_rectangle(cr, 0.5, 0.5, s - 1, s - 1);
  cairo_stroke(cr);
  // Free space in cyan, used space in dark cyan, as the panel's pies show them.
  double cx = s / 2, cy = s / 2, r = s * 0.36;
  cairo_move_to(cr, cx, cy);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0, 0.5, 0.5);
  cairo_fill(cr);
  cairo_move_to(cr, cx, cy);
  cairo_arc(cr, cx, cy, r, -M_PI / 2, M_PI / 3);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0, 1, 1);
  cairo_fill(cr);
}

}  // namespace

void SetWindowIcon(::Display* display, ::Window window) {
  // _NET_WM_ICON: for each size its width, height and ARGB pels, each in a long as Xlib wants
  // format-32 data.
  std::vector<unsigned long> data;
  for (int size : kSizes) {
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(icon);
    DrawIcon(cr, size);
    cairo_destroy(cr);
    cairo_surface_flush(icon);
    const unsigned char* pels = cairo_image_surface_get_data(icon);
    int stride = cairo_image_surface_get_stride(icon);
    data.push_back(static_cast<unsigned long>(size));
    data.push_back(static_cast<unsigned long>(size));
    for (int y = 0; y < size; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(pels + y * stride);
      for (int x = 0; x < size; ++x) data.push_back(row[x]);
    }
    cairo_surface_destroy(icon);
  }
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
}

}  // namespace pmhost
