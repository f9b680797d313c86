// The pictures of the mail notice: an envelope that flies into the clock window, then a short
// loop in which it lies there and its seal blinks, all on the panel's pale-gray background.
#pragma once

#include <cairo.h>

#include <vector>

#include "flm_encoder.h"

namespace flm {

// The envelope's flight, in pictures after the initial one: two seconds at 30 pictures a second.
inline constexpr int FLIGHT_FRAMES = 60;

// Pictures at about 30 a second: the background (the initial picture), about two seconds of
// flight, then the loop, whose first picture carries LOOP_START and last LOOP_CHECK.
std::vector<Picture> DrawMailPictures();

// A 64 x 64 Cairo image as clock pixels (blue-green-red, bottom row first), and back.
Bytes PixelsOfSurface(cairo_surface_t* surface);
cairo_surface_t* SurfaceOfPixels(const Bytes& pixels);

}  // namespace flm
