// mailpictures DIR: draws the mail notice's pictures into DIR as PNG files and writes the
// sequence file DIR/sequence.txt that lists them in order, with their loop marks, for flmencode.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "mail_pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mailpictures DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // With ec the call does not throw; a directory that could not be made shows up when the first
  // PNG cannot be written.
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path sequencePath = dir / "sequence.txt";
  std::ofstream sequence(sequencePath);
  sequence << "# The mail notice: picture 0 is the initial one; then the flight and the loop.\n";
  const std::vector<flm::Picture> pictures = flm::DrawMailPictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    char name[32];
    // Padded to three digits so that names sort in picture order: picture 7 becomes frame-007.png.
    std::snprintf(name, sizeof name, "frame-%03zu.png", i);
    cairo_surface_t* surface = flm::SurfaceOfPixels(pictures[i].pixels);
    const cairo_status_t status = cairo_surface_write_to_png(surface, (dir / name).c_str());
    // Released before the status is looked at, so the early return does not leak the surface.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "mailpictures: %s: %s\n", (dir / name).c_str(),
                   cairo_status_to_string(status));
      return 1;
    }
    // The bare name, without dir, because flmencode looks for it relative to the sequence file's
    // folder.
    sequence << name;
    if (pictures[i].flags & LOOP_START) sequence << " loop-start";
    if (pictures[i].flags & LOOP_CHECK) sequence << " loop-check";
    sequence << "\n";
  }
  // Closing flushes the buffered text, so a late write error is in the stream's state before the
  // test below.
  sequence.close();
  if (!sequence) {
    std::fprintf(stderr, "mailpictures: %s: cannot be written\n", sequencePath.c_str());
    return 1;
  }
  return 0;
}
