// Drawing the mail notice's pictures with Cairo.
#include "mail_pictures.h"

#include <cmath>

namespace flm {
namespace {

constexpr int SIZE = CLOCK_SIZE;
constexpr int BLINK_FRAMES = 8;  // the seal is lit for 8 frames, then dark for 8
constexpr double PALE_GRAY = 204.0 / 255.0;

// Envelope size at full scale, in pels.
constexpr double ENVELOPE_WIDTH = 44;
constexpr double ENVELOPE_HEIGHT = 30;

struct Pose {
  double x, y;  // centre, Cairo coordinates (y down)
  double scale;
  double angle;  // radians
};

void DrawEnvelope(cairo_t* cr, const Pose& pose, bool sealLit) {
  cairo_save(cr);
  cairo_translate(cr, pose.x, pose.y);
  cairo_rotate(cr, pose.angle);
  cairo_scale(cr, pose.scale, pose.scale);
  const double w = ENVELOPE_WIDTH / 2, h = ENVELOPE_HEIGHT / 2;

  // A shadow down and right, as the panel's engraved look lights things from the top left.
  cairo_rectangle(cr, -w + 2, -h + 2, 2 * w, 2 * h);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_fill(cr);

  cairo_rectangle(cr, -w, -h, 2 * w, 2 * h);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);

  // The flap and the folds.
  cairo_move_to(cr, -w, -h);
  cairo_line_to(cr, 0, 2);
  cairo_line_to(cr, w, -h);
  cairo_move_to(cr, -w, h);
  cairo_line_to(cr, -4, -1);
  cairo_move_to(cr, w, h);
  cairo_line_to(cr, 4, -1);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_stroke(cr);

  // The seal on the flap's tip.
  cairo_arc(cr, 0, 2, 4.5, 0, 2 * M_PI);
  if (sealLit) {
    cairo_set_source_rgb(cr, 1, 0, 0);
  } else {
    cairo_set_source_rgb(cr, 0.5, 0, 0);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

Picture Draw(const Pose* pose, bool sealLit, USHORT flags) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, SIZE, SIZE);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, PALE_GRAY, PALE_GRAY, PALE_GRAY);
  cairo_paint(cr);
  if (pose != nullptr) DrawEnvelope(cr, *pose, sealLit);
  cairo_destroy(cr);
  Picture picture{PixelsOfSurface(surface), flags};
  cairo_surface_destroy(surface);
  return picture;
}

// The flight: from beyond the top-left corner, small and tilted, to the middle, slowing down.
Pose FlightPose(int frame) {
  const double t = static_cast<double>(frame) / FLIGHT_FRAMES;
  const double ease = 1 - (1 - t) * (1 - t) * (1 - t);
  const double sway = std::sin(t * 3 * M_PI) * (1 - t) * 6;
  return Pose{-20 + (32 + 20) * ease + sway, -16 + (34 + 16) * ease, 0.3 + 0.7 * ease,
              (1 - ease) * -0.8};
}

}  // namespace

Bytes PixelsOfSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  Bytes pixels(CLOCK_PIXELS_SIZE);
  for (int row = 0; row < SIZE; ++row) {
    // Cairo's rows run top down; the clock's bottom up.
    const unsigned char* from = data + static_cast<std::size_t>(SIZE - 1 - row) * stride;
    for (int x = 0; x < SIZE; ++x) {
      const std::uint32_t pel = reinterpret_cast<const std::uint32_t*>(from)[x];
      BYTE* to = &pixels[static_cast<std::size_t>(row * SIZE + x) * 3];
      to[0] = static_cast<BYTE>(pel);
      to[1] = static_cast<BYTE>(pel >> 8);
      to[2] = static_cast<BYTE>(pel >> 16);
    }
  }
  return pixels;
}

cairo_surface_t* SurfaceOfPixels(const Bytes& pixels) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, SIZE, SIZE);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < SIZE; ++row) {
    auto* to =
        reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(SIZE - 1 - row) * stride);
    for (int x = 0; x < SIZE; ++x) {
      const BYTE* from = &pixels[static_cast<std::size_t>(row * SIZE + x) * 3];
      to[x] = std::uint32_t{from[0]} | std::uint32_t{from[1]} << 8 | std::uint32_t{from[2]} << 16;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

std::vector<Picture> DrawMailPictures() {
  std::vector<Picture> pictures;
  pictures.push_back(Draw(nullptr, false, 0));
  for (int frame = 1; frame <= FLIGHT_FRAMES; ++frame) {
    const Pose pose = FlightPose(frame);
    pictures.push_back(Draw(&pose, false, 0));
  }
  // The loop: the seal lit, then dark; the animation ends, when its time is over, with the seal
  // dark and the envelope at rest.
  const Pose rest = FlightPose(FLIGHT_FRAMES);
  for (int i = 0; i < 2 * BLINK_FRAMES; ++i) {
    USHORT flags = 0;
    if (i == 0) flags = LOOP_START;
    if (i == 2 * BLINK_FRAMES - 1) flags = LOOP_CHECK;
    pictures.push_back(Draw(&rest, i < BLINK_FRAMES, flags));
  }
  return pictures;
}

}  // namespace flm
