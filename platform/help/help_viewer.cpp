#include "help/help_viewer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gpi/gpi.h"
#include "help/help_layout.h"

namespace pmhost::help {
namespace {

constexpr char kViewerClass[] = "PmHelpViewer";
constexpr ULONG kViewerWindowId = 0xFF00;  // the viewer's id in the drawing journal
constexpr LONG kDefaultWidth = 440;
constexpr LONG kDefaultHeight = 480;
constexpr const auto& kBodyFont = kDialogFont;
constexpr LONG kBoldLcid = 1;
constexpr FIXED kBodyEm = MAKEFIXED(10, 0xAAAB);  // 8 points at 96 dots per inch
constexpr FIXED kHeadingEm = MAKEFIXED(14, 0);

// The button bar along the top.
constexpr LONG kBarHeight = 26;
constexpr LONG kButtonHeight = 18;
constexpr LONG kButtonGap = 6;
constexpr LONG kButtonPadding = 10;
constexpr char kBackText[] = "Back";
constexpr char kContentsText[] = "Contents";

struct Viewer {
  ViewerSetup setup;
  std::uint16_t page = kContentsPage;
  bool showing = false;
  LONG scroll = 0;
  std::vector<std::pair<std::uint16_t, LONG>> history;  // page and scroll, latest last
  std::string heading;
  std::vector<HelpBlock> contents;  // the contents page's list, made when first shown
  PageLayout layout;
  bool layoutStale = true;
  std::unordered_map<std::string, LONG> widths[3];  // per HelpFont
  RECTL backButton{}, contentsButton{};
};

// The live viewers by window, so that a window that is not a viewer is never taken for one.
std::mutex g_viewersLock;
std::unordered_map<std::uint32_t, Viewer*> g_viewers;

Viewer* ViewerOf(HWND hwnd) {
  std::lock_guard lock(g_viewersLock);
  auto found = g_viewers.find(hwnd.value);
  return found != g_viewers.end() ? found->second : nullptr;
}

// The drawing calls take single-byte text: Latin-1, with '?' for what it cannot hold.
std::string ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    unsigned code = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out += code <= 0xFF ? static_cast<char>(code) : '?';
    i += length;
  }
  return out;
}

void SelectFont(HPS hps, HelpFont font) {
  if (font == HelpFont::kBody) {
    GpiSetCharSet(hps, LCID_DEFAULT);
    return;
  }
  GpiSetCharSet(hps, kBoldLcid);
  FIXED em = font == HelpFont::kHeading ? kHeadingEm : kBodyEm;
  SIZEF box{em, em};
  GpiSetCharBox(hps, &box);
}

void PrepareFonts(HPS hps) {
  FATTRS bold;
  bold.usRecordLength = sizeof(FATTRS);
  std::strcpy(bold.szFacename, "Helv Bold");
  bold.fsFontUse = FATTR_FONTUSE_TRANSFORMABLE;
  GpiCreateLogFont(hps, nullptr, kBoldLcid, &bold);
}

LONG MeasureLatin1(HPS hps, const std::string& text) {
  if (text.empty()) return 0;
  POINTL start{0, 0};
  std::vector<POINTL> positions(text.size() + 1, start);
  GpiQueryCharStringPosAt(hps, &start, 0, static_cast<LONG>(text.size()), text.c_str(), nullptr,
                          positions.data());
  return positions.back().x - positions.front().x;
}

const std::vector<HelpBlock>& BlocksOf(Viewer& v) {
  if (v.page != kContentsPage) return v.setup.document->Find(v.page)->blocks;
  if (v.contents.empty()) {
    for (const HelpPanel& panel : v.setup.document->panels) {
      v.contents.push_back(
          {HelpBlock::Kind::kListItem, {{HelpSpan::Kind::kLink, panel.heading, panel.number}}});
    }
  }
  return v.contents;
}

std::string HeadingOf(const Viewer& v) {
  if (v.page == kContentsPage) return kContentsText;
  const HelpPanel* panel = v.setup.document->Find(v.page);
  return v.setup.showPanelIds ? std::to_string(panel->number) + "  " + panel->heading
                              : panel->heading;
}

LONG ViewHeight(HWND hwnd) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  return std::max<LONG>(0, swp.cy - kBarHeight);
}

void ClampScroll(HWND hwnd, Viewer& v) {
  LONG most = std::max<LONG>(0, v.layout.height - ViewHeight(hwnd));
  v.scroll = std::clamp<LONG>(v.scroll, 0, most);
}

// Lays the page out to the window's width, measuring with the window's own fonts; the buttons'
// places come from the same measurements.
void LayOut(HWND hwnd, Viewer& v) {
  if (!v.layoutStale || !v.showing) return;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  HPS hps = WinGetPS(hwnd);
  PrepareFonts(hps);
  MeasureText measure = [&](std::string_view utf8, HelpFont font) -> LONG {
    auto& cache = v.widths[static_cast<int>(font)];
    std::string key(utf8);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    SelectFont(hps, font);
    LONG width = MeasureLatin1(hps, ToLatin1(utf8));
    cache.emplace(std::move(key), width);
    return width;
  };
  v.heading = HeadingOf(v);
  v.layout = LayOutPanel(v.heading, BlocksOf(v), swp.cx, measure);
  LONG bottom = swp.cy - (kBarHeight + kButtonHeight) / 2;
  LONG x = kButtonGap;
  for (auto [text, rect] :
       {std::pair{kBackText, &v.backButton}, std::pair{kContentsText, &v.contentsButton}}) {
    LONG width = measure(text, HelpFont::kBody) + 2 * kButtonPadding;
    *rect = {x, bottom, x + width, bottom + kButtonHeight};
    x += width + kButtonGap;
  }
  SelectFont(hps, HelpFont::kBody);
  WinReleasePS(hps);
  v.layoutStale = false;
  ClampScroll(hwnd, v);
}

// A placed text's rectangle in window pels.
RECTL RectOf(const PlacedText& t, LONG viewTop, LONG scroll) {
  return {t.x, viewTop - (t.bottom - scroll), t.x + t.width, viewTop - (t.top - scroll)};
}

bool Inside(const RECTL& r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

void Redraw(HWND hwnd) {
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void GoTo(HWND hwnd, Viewer& v, std::uint16_t page, bool remember) {
  if (remember && v.showing && page != v.page) v.history.emplace_back(v.page, v.scroll);
  v.page = page;
  v.showing = true;
  v.scroll = 0;
  v.layoutStale = true;
  LayOut(hwnd, v);
  Redraw(hwnd);
}

void Back(HWND hwnd, Viewer& v) {
  if (v.history.empty()) return;
  auto [page, scroll] = v.history.back();
  v.history.pop_back();
  GoTo(hwnd, v, page, false);
  v.scroll = scroll;
  ClampScroll(hwnd, v);
}

void ScrollBy(HWND hwnd, Viewer& v, LONG delta) {
  LONG before = v.scroll;
  v.scroll += delta;
  ClampScroll(hwnd, v);
  if (v.scroll != before) Redraw(hwnd);
}

void DrawButton(HPS hps, const RECTL& r, const char* text, bool enabled) {
  GpiFillRectIndex(hps, &r, CLR_PALEGRAY);
  GpiSetColor(hps, CLR_WHITE);
  POINTL p{r.xLeft, r.yBottom};
  GpiMove(hps, &p);
  p = {r.xLeft, r.yTop - 1};
  GpiLine(hps, &p);
  p = {r.xRight - 1, r.yTop - 1};
  GpiLine(hps, &p);
  GpiSetColor(hps, CLR_DARKGRAY);
  p = {r.xRight - 1, r.yBottom};
  GpiLine(hps, &p);
  p = {r.xLeft, r.yBottom};
  GpiLine(hps, &p);
  GpiSetColor(hps, enabled ? CLR_BLACK : CLR_DARKGRAY);
  POINTL at{r.xLeft + kButtonPadding, r.yBottom + 5};
  GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(text)), text);
}

void Paint(HWND hwnd, Viewer* v) {
  RECTL paint;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &paint);
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  LONG viewTop = std::max<LONG>(0, swp.cy - kBarHeight);
  RECTL view{0, 0, swp.cx, viewTop};
  GpiFillRectIndex(hps, &view, CLR_WHITE);
  if (v != nullptr && v->showing) {
    LayOut(hwnd, *v);
    PrepareFonts(hps);
    for (const PlacedText& t : v->layout.texts) {
      RECTL r = RectOf(t, viewTop, v->scroll);
      if (r.yTop <= 0 || r.yBottom >= viewTop) continue;
      SelectFont(hps, t.font);
      GpiSetColor(hps, t.link != 0 ? CLR_BLUE : CLR_BLACK);
      std::string latin1 = ToLatin1(t.text);
      POINTL at{t.x, viewTop - (t.baseline - v->scroll)};
      GpiCharStringAt(hps, &at, static_cast<LONG>(latin1.size()), latin1.c_str());
      if (t.link != 0) {
        POINTL from{t.x, at.y - 2}, to{t.x + t.width - 1, at.y - 2};
        GpiMove(hps, &from);
        GpiLine(hps, &to);
      }
    }
    for (const PlacedBullet& b : v->layout.bullets) {
      LONG top = viewTop - (b.top - v->scroll);
      RECTL square{b.x, top - 4, b.x + 4, top};
      GpiFillRectIndex(hps, &square, CLR_DARKGRAY);
    }
    SelectFont(hps, HelpFont::kBody);
  }
  RECTL bar{0, viewTop, swp.cx, swp.cy};
  GpiFillRectIndex(hps, &bar, CLR_PALEGRAY);
  if (v != nullptr && v->showing) {
    DrawButton(hps, v->backButton, kBackText, !v->history.empty());
    DrawButton(hps, v->contentsButton, kContentsText, v->page != kContentsPage);
  }
  WinEndPaint(hps);
}

bool Click(HWND hwnd, Viewer& v, LONG x, LONG y) {
  if (!v.showing) return false;
  LayOut(hwnd, v);
  if (Inside(v.backButton, x, y)) {
    Back(hwnd, v);
    return true;
  }
  if (Inside(v.contentsButton, x, y)) {
    if (v.page != kContentsPage) GoTo(hwnd, v, kContentsPage, true);
    return true;
  }
  LONG viewTop = ViewHeight(hwnd);
  if (y >= viewTop) return false;
  for (const PlacedText& t : v.layout.texts) {
    if (t.link != 0 && Inside(RectOf(t, viewTop, v.scroll), x, y)) {
      GoTo(hwnd, v, t.link, true);
      return true;
    }
  }
  return false;
}

bool Key(HWND hwnd, Viewer& v, MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) & KC_KEYUP) return false;
  LONG page = std::max<LONG>(v.layout.height > 0 ? 14 : 0, ViewHeight(hwnd) - 14);
  switch (VKFROMMP(mp2)) {
    case VK_BACKSPACE:
      Back(hwnd, v);
      return true;
    case VK_PAGEUP:
      ScrollBy(hwnd, v, -page);
      return true;
    case VK_PAGEDOWN:
    case VK_SPACE:
      ScrollBy(hwnd, v, page);
      return true;
    case VK_UP:
      ScrollBy(hwnd, v, -14);
      return true;
    case VK_DOWN:
      ScrollBy(hwnd, v, 14);
      return true;
    case VK_HOME:
      ScrollBy(hwnd, v, -v.scroll);
      return true;
    case VK_END:
      ScrollBy(hwnd, v, v.layout.height);
      return true;
    default:
      return false;
  }
}

MRESULT ViewerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Viewer* v = ViewerOf(hwnd);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, v);
      return 0;
    case WM_SIZE:
      if (v != nullptr) {
        v->layoutStale = true;
        LayOut(hwnd, *v);
        Redraw(hwnd);
      }
      return 0;
    case WM_BUTTON1CLICK:
      if (v != nullptr) Click(hwnd, *v, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      return TRUE;
    case WM_CHAR:
      if (v != nullptr && Key(hwnd, *v, mp1, mp2)) return TRUE;
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE:
      // The viewer goes alone; its thread's message loop goes on.
      WinDestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: {
      std::lock_guard lock(g_viewersLock);
      g_viewers.erase(hwnd.value);
      delete v;
      return 0;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

HWND CreateHelpViewer(const ViewerSetup& setup) {
  WinRegisterClass(NULLHANDLE, kViewerClass, ViewerProc, CS_SIZEREDRAW, 0);
  LONG screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  LONG x = std::max<LONG>(0, (screenWidth - kDefaultWidth) / 2);
  LONG y = std::max<LONG>(0, (screenHeight - kDefaultHeight) / 2);
  HWND hwnd =
      WinCreateWindow(HWND_DESKTOP, kViewerClass, setup.title.c_str(), 0, x, y, kDefaultWidth,
                      kDefaultHeight, NULLHANDLE, HWND_TOP, kViewerWindowId, nullptr, nullptr);
  if (!hwnd) return NULLHANDLE;
  WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof kBodyFont, kBodyFont);
  auto* v = new Viewer;
  v->setup = setup;
  std::lock_guard lock(g_viewersLock);
  g_viewers[hwnd.value] = v;
  return hwnd;
}

bool ShowHelpPage(HWND viewer, std::uint16_t page, bool remember) {
  Viewer* v = ViewerOf(viewer);
  if (v == nullptr) return false;
  if (page != kContentsPage && v->setup.document->Find(page) == nullptr) return false;
  GoTo(viewer, *v, page, remember);
  WinSetWindowPos(viewer, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
  return true;
}

HelpViewerState QueryViewer(HWND viewer) {
  HelpViewerState state;
  Viewer* v = ViewerOf(viewer);
  if (v == nullptr || !v->showing) return state;
  state.viewer = viewer;
  state.panel = v->page;
  state.heading = v->heading;
  state.scroll = v->scroll;
  state.pageHeight = v->layout.height;
  state.backButton = v->backButton;
  state.contentsButton = v->contentsButton;
  return state;
}

bool FindViewerLink(HWND viewer, std::uint16_t target, POINTL* where) {
  Viewer* v = ViewerOf(viewer);
  if (v == nullptr || !v->showing) return false;
  LayOut(viewer, *v);
  LONG viewTop = ViewHeight(viewer);
  for (const PlacedText& t : v->layout.texts) {
    RECTL r = RectOf(t, viewTop, v->scroll);
    if (t.link == target && r.yBottom >= 0 && r.yTop <= viewTop) {
      *where = {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
      return true;
    }
  }
  return false;
}

}  // namespace pmhost::help
