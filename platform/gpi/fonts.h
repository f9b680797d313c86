// Fonts of the graphics part: the platform's face names ("Helv", "Helv Bold") matched through
// fontconfig, and Cairo fonts cached per face and size, so drawing text costs no font lookup.
#pragma once

#include <cairo.h>

#include <string>

namespace pmhost::gpi {

// What a presentation space asks for: a face name of the platform and its size.
struct FontRequest {
  std::string faceName = "Helv";
  double emPels = 40.0 / 3.0;  // 10 points at 96 dots per inch
  // A transformable font takes its size from the space's character box.
  bool transformable = false;
};

// Parses a font presentation parameter such as "8.Helv" (points, a dot, the face name) at
// 96 dots per inch. Returns false and leaves `request` alone when the text is not of that form.
bool ParseFontNameSize(const char* text, FontRequest* request);

// The Cairo font for a face name at an em size in pels, its font matrix (sizeX, -sizeY) so that
// text stands upright in a space whose y axis points up. Shared and never freed; null only when
// fontconfig finds no font at all.
cairo_scaled_font_t* ScaledFont(const std::string& faceName, double sizeX, double sizeY);

}  // namespace pmhost::gpi
