// flmencode SEQUENCE OUTPUT: encodes the pictures that the sequence file lists into the mail
// animation file OUTPUT. The sequence file has one picture a line: a 64 x 64 PNG file (relative
// to the sequence file's folder), then optionally the words loop-start and loop-check; "#"
// starts a comment. The first picture is the initial one.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mail_pictures.h"

namespace {

bool ReadPicture(const std::filesystem::path& png, flm::Picture* picture, std::string* error) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  const cairo_status_t status = cairo_surface_status(surface);
  bool ok = false;
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = cairo_status_to_string(status);
  } else if (cairo_image_surface_get_width(surface) != CLOCK_SIZE ||
             cairo_image_surface_get_height(surface) != CLOCK_SIZE) {
    *error = "the picture is not 64 x 64 pels";
  } else {
    // Whatever the PNG's form, the pels are drawn onto an opaque 24-bit image.
    cairo_surface_t* opaque =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, CLOCK_SIZE, CLOCK_SIZE);
    cairo_t* cr = cairo_create(opaque);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    picture->pixels = flm::PixelsOfSurface(opaque);
    cairo_surface_destroy(opaque);
    ok = true;
  }
  cairo_surface_destroy(surface);
  return ok;
}

bool ReadSequence(const std::filesystem::path& path, std::vector<flm::Picture>* pictures,
                  std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path.string() + ": cannot be read";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path.string() + ":" + std::to_string(number) + ": ";
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) continue;
    flm::Picture picture;
    for (std::string word; words >> word;) {
      if (word == "loop-start") {
        picture.flags |= LOOP_START;
      } else if (word == "loop-check") {
        picture.flags |= LOOP_CHECK;
      } else {
        *error = where + "unknown word \"" + word + "\"";
        return false;
      }
    }
    std::string reason;
    if (!ReadPicture(path.parent_path() / name, &picture, &reason)) {
      *error = where + name + ": " + reason;
      return false;
    }
    pictures->push_back(std::move(picture));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: flmencode SEQUENCE OUTPUT\n");
    return 2;
  }
  std::vector<flm::Picture> pictures;
  std::string error;
  flm::Bytes file;
  if (!ReadSequence(argv[1], &pictures, &error) ||
      !flm::EncodeMailAnimation(pictures, &file, &error)) {
    std::fprintf(stderr, "flmencode: %s\n", error.c_str());
    return 1;
  }
  // Written beside the output and renamed over it, so a failed run leaves no half file.
  const std::string temporary = std::string(argv[2]) + ".tmp";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  std::error_code ec;
  if (!out || (std::filesystem::rename(temporary, argv[2], ec), ec)) {
    std::filesystem::remove(temporary, ec);
    std::fprintf(stderr, "flmencode: %s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
