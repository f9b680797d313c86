#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "display/journal.h"
#include "gpi/glyph_images.h"
#include "gpi/presentation_space.h"
#include "gpi/text_testing.h"
#include "kernel/utf8.h"

using pmhost::gpi::FontRequest;
using pmhost::gpi::GlyphImage;
using pmhost::gpi::PresentationSpace;
using pmhost::gpi::SpaceScope;

namespace {

constexpr LONG kLastLcid = 254;

// The font that draws and measures in the space now: the selected logical font, or the space's
// default font; a transformable font at the size of the character box.
cairo_scaled_font_t* CurrentFont(const PresentationSpace& ps) {
  const FontRequest* request = &ps.defaultFont;
  if (auto found = ps.logicalFonts.find(ps.charSet); found != ps.logicalFonts.end())
    request = &found->second;
  double sizeX = request->emPels, sizeY = request->emPels;
  if (request->transformable && ps.charBox.cx > 0 && ps.charBox.cy > 0) {
    sizeX = ps.charBox.cx / 65536.0;
    sizeY = ps.charBox.cy / 65536.0;
  }
  return pmhost::gpi::ScaledFont(request->faceName, sizeX, sizeY);
}

// The string's bytes are characters of a single-byte code page; its first half is ASCII, the
// rest is taken as Latin-1, so every byte is one character and one glyph. A zero byte draws as a
// space.
std::string ToUtf8(PCSZ text, LONG count) {
  std::string utf8 = pmhost::utf8::FromLatin1({text, static_cast<std::size_t>(count)});
  std::replace(utf8.begin(), utf8.end(), '\0', ' ');
  return utf8;
}

// Places one glyph per character from `start`, with the font's whole-pel advances or the
// caller's increments. `end` is where the string ends.
struct GlyphRun {
  std::vector<cairo_glyph_t> glyphs;
  double end = 0;
};

// Texts laid out lately, with their glyphs' places relative to the start. A panel shows a few
// values over and over; finding glyphs in the font's character map touches far more memory than
// copying them from here, and once a second every cache is cold. Fonts live as long as the
// process, so a font's address names it for good.
class LayoutCache {
 public:
  struct Entry {
    cairo_scaled_font_t* font = nullptr;
    std::string utf8;
    std::vector<cairo_glyph_t> glyphs;  // relative to a start at (0, 0)
    double end = 0;
  };

  bool Find(cairo_scaled_font_t* font, const std::string& utf8, const POINTL& start,
            GlyphRun* run) {
    std::lock_guard guard(lock_);
    for (const Entry& e : entries_) {
      if (e.font != font || e.utf8 != utf8) continue;
      run->glyphs = e.glyphs;
      for (cairo_glyph_t& g : run->glyphs) {
        g.x += start.x;
        g.y += start.y;
      }
      run->end = e.end + start.x;
      return true;
    }
    return false;
  }

  // Kept only when every place is a whole pel from the start, so that a copy moved to another
  // start lands exactly where laying the text out there would put it.
  void Add(cairo_scaled_font_t* font, const std::string& utf8, const POINTL& start,
           const GlyphRun& run) {
    Entry e{font, utf8, run.glyphs, run.end - start.x};
    for (cairo_glyph_t& g : e.glyphs) {
      g.x -= start.x;
      g.y -= start.y;
      if (g.x != std::floor(g.x) || g.y != std::floor(g.y)) return;
    }
    if (e.end != std::floor(e.end)) return;
    std::lock_guard guard(lock_);
    entries_[next_] = std::move(e);
    next_ = (next_ + 1) % entries_.size();
  }

 private:
  std::mutex lock_;
  std::array<Entry, 32> entries_;
  std::size_t next_ = 0;
};

LayoutCache& Layouts() {
  static auto* cache = new LayoutCache;  // lives as long as the process, like the fonts
  return *cache;
}

// `count` is the number of characters in the UTF-8 text, one glyph each.
bool LayOutUtf8(cairo_scaled_font_t* font, const POINTL& start, const std::string& utf8, LONG count,
                const LONG* increments, GlyphRun* run) {
  run->end = start.x;
  if (count == 0) return true;
  if (!Layouts().Find(font, utf8, start, run)) {
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    if (cairo_scaled_font_text_to_glyphs(font, start.x, start.y, utf8.data(), int(utf8.size()),
                                         &glyphs, &glyphCount, nullptr, nullptr,
                                         nullptr) != CAIRO_STATUS_SUCCESS) {
      return false;
    }
    run->glyphs.assign(glyphs, glyphs + glyphCount);
    cairo_glyph_free(glyphs);
    if (glyphCount != count) return false;
    cairo_text_extents_t last;
    cairo_scaled_font_glyph_extents(font, &run->glyphs.back(), 1, &last);
    run->end = run->glyphs.back().x + last.x_advance;
    Layouts().Add(font, utf8, start, *run);
  }
  if (increments) {
    double x = start.x;
    for (LONG i = 0; i < count; ++i) {
      run->glyphs[i].x = x;
      x += increments[i];
    }
    run->end = x;
  }
  return true;
}

bool LayOut(cairo_scaled_font_t* font, const POINTL& start, PCSZ text, LONG count,
            const LONG* increments, GlyphRun* run) {
  return LayOutUtf8(font, start, ToUtf8(text, count), count, increments, run);
}

// A well-formed UTF-8 text and its number of characters.
LONG CountUtf8(const std::string& utf8) {
  LONG count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The text's characters in whole-pel positions from `start`, with control characters drawn as
// spaces like the single-byte strings.
bool LayOutText(const PresentationSpace& ps, const POINTL& start, std::string_view text,
                cairo_scaled_font_t** font, std::string* utf8, GlyphRun* run) {
  *font = CurrentFont(ps);
  if (!*font) return false;
  *utf8 = pmhost::utf8::Sanitized(text);
  for (char& c : *utf8) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return LayOutUtf8(*font, start, *utf8, CountUtf8(*utf8), nullptr, run);
}

// Set by tests that compare the glyph images with what Cairo draws.
std::atomic<bool> ThroughCairo{false};

// Puts the glyphs from their images when every glyph has one and starts on a whole pel, as with
// whole starts and hinted advances it always does; otherwise Cairo draws them.
bool PutGlyphImages(SpaceScope& scope, cairo_scaled_font_t* font, const GlyphRun& run) {
  if (ThroughCairo.load(std::memory_order_relaxed)) return false;
  for (const cairo_glyph_t& g : run.glyphs)
    if (g.x != std::floor(g.x) || g.y != std::floor(g.y)) return false;
  std::vector<const GlyphImage*> images;
  if (!pmhost::gpi::FindGlyphImages(font, run.glyphs.data(), int(run.glyphs.size()), &images))
    return false;
  const auto& ps = scope.ps();
  const ULONG rgb = pmhost::gpi::ColorRgb(ps.color, ps.rgbColors);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const GlyphImage& image = *images[i];
    // The image's rows run down from its top; the space's y runs up.
    scope.FillMask(static_cast<LONG>(run.glyphs[i].x) + image.left,
                   static_cast<LONG>(run.glyphs[i].y) - image.top - 1, image.width, image.height,
                   image.covered.data(), rgb);
  }
  return true;
}

// Draws a laid-out text in the space's colour.
void DrawRun(SpaceScope& scope, cairo_scaled_font_t* font, const POINTL& start,
             const GlyphRun& run) {
  if (run.glyphs.empty()) return;
  if (!PutGlyphImages(scope, font, run)) {
    cairo_t* cr = scope.Context();
    if (!cr) return;
    cairo_set_scaled_font(cr, font);
    pmhost::gpi::SetSourceColor(cr, scope.ps().color, scope.ps().rgbColors);
    cairo_show_glyphs(cr, run.glyphs.data(), int(run.glyphs.size()));
  }
  // Glyphs may reach past their advances and above the em; a generous box costs nothing.
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(font, &extents);
  const double reach = std::fabs(extents.ascent) + std::fabs(extents.descent) + 2.0;
  scope.MarkDrawn(start.x - reach, start.y - reach, run.end + reach, start.y + reach);
}

bool Measure(cairo_scaled_font_t* font, pmhost::FontMeasures* out) {
  if (!font) return false;
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(font, &extents);
  // The font matrix flips y, so the extents come out in the space's upward units.
  out->ascent = static_cast<LONG>(std::lround(std::fabs(extents.ascent)));
  out->descent = static_cast<LONG>(std::lround(std::fabs(extents.descent)));
  out->height = out->ascent + out->descent;
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const LONG count = sizeof kLetters - 1;
  GlyphRun run;
  if (!LayOutUtf8(font, {}, kLetters, count, nullptr, &run)) return false;
  out->averageCharWidth = static_cast<LONG>(std::lround(run.end / count));
  return true;
}

}  // namespace

namespace pmhost {

void DrawTextThroughCairo(bool on) {
  ThroughCairo.store(on, std::memory_order_relaxed);
}

LONG CharStringAtUtf8(HPS hps, const POINTL& start, std::string_view text) {
  SpaceScope scope(hps);
  if (!scope) return GPI_ERROR;
  auto& ps = scope.ps();
  cairo_scaled_font_t* font;
  std::string utf8;
  GlyphRun run;
  if (!LayOutText(ps, start, text, &font, &utf8, &run)) return GPI_ERROR;
  DrawRun(scope, font, start, run);
  ps.position = POINTL{static_cast<LONG>(std::lround(run.end)), start.y};
  JournalText(ps.isWindow ? std::to_string(ps.windowId) : "memory", start.x, start.y, ps.color,
              utf8);
  return GPI_OK;
}

bool QueryUtf8Positions(HPS hps, std::string_view text, std::vector<LONG>* xAtByte) {
  SpaceScope scope(hps);
  if (!scope || !xAtByte) return false;
  cairo_scaled_font_t* font;
  std::string utf8;
  GlyphRun run;
  if (!LayOutText(scope.ps(), {}, text, &font, &utf8, &run)) return false;
  // Sanitising keeps every well-formed character and turns each other byte into one '?', so
  // glyph n belongs to the n-th character of the original text as well.
  xAtByte->assign(text.size() + 1, 0);
  std::size_t glyph = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = utf8::NextBoundary(text, at);
    LONG x = static_cast<LONG>(std::lround(run.glyphs[glyph++].x));
    for (std::size_t i = at; i < next; ++i) (*xAtByte)[i] = x;
    at = next;
  }
  (*xAtByte)[text.size()] = static_cast<LONG>(std::lround(run.end));
  return true;
}

bool QueryFontMeasures(HPS hps, FontMeasures* out) {
  SpaceScope scope(hps);
  return scope && out && Measure(CurrentFont(scope.ps()), out);
}

bool MeasureFontNameSize(const char* fontNameSize, FontMeasures* out) {
  FontRequest request;
  if (!out || !gpi::ParseFontNameSize(fontNameSize, &request)) return false;
  return Measure(gpi::ScaledFont(request.faceName, request.emPels, request.emPels), out);
}

}  // namespace pmhost

LONG GpiCreateLogFont(HPS hps, const char*, LONG lLcid, const FATTRS* pfatAttrs) {
  SpaceScope scope(hps);
  if (!scope || !pfatAttrs || lLcid < 1 || lLcid > kLastLcid) return GPI_ERROR;
  auto& fonts = scope.ps().logicalFonts;
  if (fonts.contains(lLcid)) return GPI_ERROR;
  FontRequest request;
  request.faceName.assign(pfatAttrs->szFacename,
                          strnlen(pfatAttrs->szFacename, sizeof pfatAttrs->szFacename));
  if (request.faceName.empty()) request.faceName = "Helv";
  if (pfatAttrs->lMaxBaselineExt > 0) request.emPels = pfatAttrs->lMaxBaselineExt;
  request.transformable = (pfatAttrs->fsFontUse & FATTR_FONTUSE_TRANSFORMABLE) != 0;
  fonts.emplace(lLcid, std::move(request));
  return FONT_MATCH;
}

BOOL GpiSetCharSet(HPS hps, LONG llcid) {
  SpaceScope scope(hps);
  if (!scope) return FALSE;
  auto& ps = scope.ps();
  if (llcid != LCID_DEFAULT && !ps.logicalFonts.contains(llcid)) return FALSE;
  ps.charSet = llcid;
  return TRUE;
}

BOOL GpiSetCharBox(HPS hps, const SIZEF* psizfxBox) {
  SpaceScope scope(hps);
  if (!scope || !psizfxBox) return FALSE;
  scope.ps().charBox = *psizfxBox;
  return TRUE;
}

BOOL GpiDeleteSetId(HPS hps, LONG lLcid) {
  SpaceScope scope(hps);
  if (!scope) return FALSE;
  auto& ps = scope.ps();
  if (!ps.logicalFonts.erase(lLcid)) return FALSE;
  // A space never keeps drawing with a font that no longer exists.
  if (ps.charSet == lLcid) ps.charSet = LCID_DEFAULT;
  return TRUE;
}

LONG GpiCharStringAt(HPS hps, const POINTL* pptlStart, LONG lCount, PCSZ pchString) {
  SpaceScope scope(hps);
  if (!scope || !pptlStart || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
  auto& ps = scope.ps();
  cairo_scaled_font_t* font = CurrentFont(ps);
  GlyphRun run;
  if (!font || !LayOut(font, *pptlStart, pchString, lCount, nullptr, &run)) return GPI_ERROR;
  DrawRun(scope, font, *pptlStart, run);
  ps.position = POINTL{static_cast<LONG>(std::lround(run.end)), pptlStart->y};
  pmhost::JournalText(ps.isWindow ? std::to_string(ps.windowId) : "memory", pptlStart->x,
                      pptlStart->y, ps.color, std::string_view(pchString, lCount));
  return GPI_OK;
}

BOOL GpiQueryCharStringPosAt(HPS hps, const POINTL* pptlStart, ULONG, LONG lCount, PCSZ pchString,
                             const LONG* alXincrements, POINTL* aptlPositions) {
  SpaceScope scope(hps);
  if (!scope || !pptlStart || !aptlPositions || lCount < 0 || (lCount > 0 && !pchString))
    return FALSE;
  cairo_scaled_font_t* font = CurrentFont(scope.ps());
  GlyphRun run;
  if (!font || !LayOut(font, *pptlStart, pchString, lCount, alXincrements, &run)) return FALSE;
  for (LONG i = 0; i < lCount; ++i)
    aptlPositions[i] = POINTL{static_cast<LONG>(std::lround(run.glyphs[i].x)), pptlStart->y};
  aptlPositions[lCount] = POINTL{static_cast<LONG>(std::lround(run.end)), pptlStart->y};
  return TRUE;
}
