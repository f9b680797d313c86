// The encoder of the mail animation file: from a sequence of whole clock pictures to the file
// that the mail notice plays. Each frame after the first picture is stored as the bytes that
// change, with its mask and its data each run-length compressed where that is smaller.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mail/animation_format.h"

namespace flm {

using Bytes = std::vector<BYTE>;

struct Picture {
  Bytes pixels;      // CLOCK_PIXELS_SIZE bytes: 64 rows of blue-green-red, bottom row first
  USHORT flags = 0;  // LOOP_START, LOOP_CHECK; ignored on the first picture
};

// The run-length form of `data`: an ordinary byte in front of every run (a run repeats the byte
// before its escape), the escape byte itself always escaped and never repeated.
Bytes CompressRunLength(const BYTE* data, std::size_t size);

// The whole file. The first picture is the initial one. The loop's first frame also carries
// every byte in which it differs from the last picture, so that the loop comes back to it
// exactly. False with a reason when a picture has the wrong size or there is none.
bool EncodeMailAnimation(const std::vector<Picture>& pictures, Bytes* file, std::string* error);

}  // namespace flm
