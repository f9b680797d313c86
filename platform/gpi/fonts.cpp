#include "gpi/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

namespace pmhost::gpi {
namespace {

constexpr double kPelsPerPoint = 96.0 / 72.0;

struct FaceKey {
  std::string family;
  bool bold = false;
  bool italic = false;
  auto operator<=>(const FaceKey&) const = default;
};

// The platform's short face names. Fontconfig alone sends "Helv" to a much wider face, so the
// names are mapped to the families that metric-compatible fonts are registered under.
std::string FamilyOf(const std::string& base) {
  if (base == "Helv" || base == "System Proportional" || base == "WarpSans") return "Helvetica";
  if (base == "Tms Rmn") return "Times";
  if (base == "System Monospaced") return "Courier";
  return base;
}

// The face name's words, split at blanks: "Bold" and "Italic" are styles, the rest the family.
// Done without a stream: a quiet shell otherwise makes none, and the first one sets up the
// library's locale machinery at about half a megabyte of resident memory.
FaceKey ParseFaceName(const std::string& faceName) {
  FaceKey key;
  std::string base;
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  std::string_view rest = faceName;
  for (;;) {
    const std::size_t start = rest.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::string_view word = rest.substr(0, rest.find_first_of(kBlanks));
    rest.remove_prefix(word.size());
    if (word == "Bold") {
      key.bold = true;
    } else if (word == "Italic") {
      key.italic = true;
    } else {
      if (!base.empty()) base += ' ';
      base += word;
    }
  }
  key.family = FamilyOf(base.empty() ? "Helv" : base);
  return key;
}

// Hinting and antialiasing go into the pattern before substitution, so a user's fontconfig
// settings cannot change widths or make text pels differ between machines.
cairo_font_face_t* CreateFace(const FaceKey& key) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(key.family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, key.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_ANTIALIAS, FcFalse);
  FcPatternAddBool(pattern, FC_HINTING, FcTrue);
  FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_FULL);
  FcPatternAddBool(pattern, FC_AUTOHINT, FcFalse);
  FcPatternAddBool(pattern, FC_EMBEDDED_BITMAP, FcFalse);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return nullptr;
  }
  return face;
}

struct FontCache {
  std::mutex lock;
  std::map<FaceKey, cairo_font_face_t*> faces;
  std::map<std::tuple<FaceKey, double, double>, cairo_scaled_font_t*> fonts;
};

FontCache& Cache() {
  static FontCache* cache = new FontCache;  // lives as long as the process
  return *cache;
}

}  // namespace

bool ParseFontNameSize(const char* text, FontRequest* request) {
  if (!text) return false;
  char* end = nullptr;
  long points = std::strtol(text, &end, 10);
  if (end == text || *end != '.' || points <= 0 || points > 1000 || end[1] == '\0') return false;
  request->faceName = end + 1;
  request->emPels = points * kPelsPerPoint;
  request->transformable = false;
  return true;
}

cairo_scaled_font_t* ScaledFont(const std::string& faceName, double sizeX, double sizeY) {
  FaceKey faceKey = ParseFaceName(faceName);
  FontCache& cache = Cache();
  std::lock_guard guard(cache.lock);
  auto key = std::make_tuple(faceKey, sizeX, sizeY);
  if (auto found = cache.fonts.find(key); found != cache.fonts.end()) return found->second;

  cairo_font_face_t*& face = cache.faces[faceKey];
  if (!face) face = CreateFace(faceKey);
  if (!face) return nullptr;

  cairo_matrix_t fontMatrix, ctm;
  cairo_matrix_init_scale(&fontMatrix, sizeX, -sizeY);
  cairo_matrix_init_scale(&ctm, 1.0, -1.0);  // the spaces' y-up transformation
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  // Whole-pel advances: every character starts on a pel, as the measured positions say.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(font);
    return nullptr;
  }
  cache.fonts[key] = font;
  return font;
}

}  // namespace pmhost::gpi
