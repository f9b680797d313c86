/*
 * Runs each viewer window from one heap-allocated state: the window procedure turns clicks, keys
 * and button commands into a new page or a new scroll, and painting draws what the state then
 * holds. Page changes go through GoTo, which marks the layout stale and has LayOut rebuild it.
 * Paint, Click and FindViewerLink call LayOut first and share its placed texts, so what is drawn
 * is what can be clicked. Layout places run down from the page's top while window pels run up from
 * the bottom, and RectOf turns one into the other. A new viewer shows no page until ShowHelpPage
 * is called.
 */
#include "help/help_viewer.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/controls.h"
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
// 8 * 96 / 72 is 10.667 pels; the fraction in 65536ths is 0xAAAB.
constexpr FIXED kBodyEm = MAKEFIXED(10, 0xAAAB);  // 8 points at 96 dots per inch
constexpr FIXED kHeadingEm = MAKEFIXED(14, 0);

// The button bar along the top, with its push buttons.
constexpr LONG kBarHeight = 26;
constexpr LONG kButtonHeight = 18;
constexpr LONG kButtonGap = 6;
constexpr LONG kButtonPadding = 10;
constexpr char kBackText[] = "Back";
constexpr char kContentsText[] = "Contents";
constexpr ULONG kBackId = 0xFF01;
constexpr ULONG kContentsId = 0xFF02;

// A viewer's state, behind its QWL_USER word from creation to WM_DESTROY.
struct Viewer {
  ViewerSetup setup;
  std::uint16_t page = kContentsPage;
  // False until the first GoTo; until then layout, link clicks and button commands do nothing.
  bool showing = false;
  // Pels of the page above the view; ClampScroll keeps it between 0 and what the view cannot hold.
  LONG scroll = 0;
  std::vector<std::pair<std::uint16_t, LONG>> history;  // page and scroll, latest last
  std::string heading;
  std::vector<HelpBlock> contents;  // the contents page's list, made when first shown
  PageLayout layout;
  bool layoutStale = true;
  // Indexed by the enumerator's value, so a new HelpFont needs a larger array. Widths do not
  // depend on the window's size and outlive each layout.
  std::unordered_map<std::string, LONG> widths[3];  // per HelpFont
  HWND backButton, contentsButton;
};

// The state of a window of the viewer's class; null for any other window, so that a window
// that is not a viewer is never taken for one.
Viewer* ViewerOf(HWND hwnd) {
  char name[sizeof kViewerClass + 1] = {};  // a longer name comes back cut, and differs
  WinQueryClassName(hwnd, sizeof name, name);
  if (std::strcmp(name, kViewerClass) != 0) return nullptr;
  // Also null before CreateHelpViewer stores the state and after WM_DESTROY clears it, hence the
  // null checks in ViewerProc.
  return static_cast<Viewer*>(WinQueryWindowPtr(hwnd, QWL_USER));
}

// Bold and heading text share one logical font and differ only in the character box. Both need
// PrepareFonts on the same presentation space first; body text does not.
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

// A logical font belongs to its presentation space, so LayOut and Paint each make it anew. It is
// asked for as transformable so that the character box can size it.
void PrepareFonts(HPS hps) {
  FATTRS bold;
  bold.usRecordLength = sizeof(FATTRS);
  std::strcpy(bold.szFacename, "Helv Bold");
  bold.fsFontUse = FATTR_FONTUSE_TRANSFORMABLE;
  GpiCreateLogFont(hps, nullptr, kBoldLcid, &bold);
}

// Measures in the font now selected. The last position is where the text ends, hence its width; an
// empty or failed measurement counts as 0.
LONG MeasureUtf8(HPS hps, std::string_view utf8) {
  std::vector<LONG> xAtByte;
  if (utf8.empty() || !QueryUtf8Positions(hps, utf8, &xAtByte)) return 0;
  return xAtByte.back();
}

// The width of a text in a font, measured with the window's own fonts once and remembered.
LONG Measured(Viewer& v, HPS hps, std::string_view utf8, HelpFont font) {
  auto& cache = v.widths[static_cast<int>(font)];
  std::string key(utf8);
  // A hit returns before SelectFont, so callers cannot count on the font being selected
  // afterwards.
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  SelectFont(hps, font);
  LONG width = MeasureUtf8(hps, utf8);
  cache.emplace(std::move(key), width);
  return width;
}

// The reference points into the document or into the viewer's own list, so it holds while the
// viewer does. A page other than the contents must exist in the document.
const std::vector<HelpBlock>& BlocksOf(Viewer& v) {
  if (v.page != kContentsPage) return v.setup.document->Find(v.page)->blocks;
  // An empty list means not made yet. The document is const, so the list needs no later update.
  if (v.contents.empty()) {
    for (const HelpPanel& panel : v.setup.document->panels) {
      v.contents.push_back(
          {HelpBlock::Kind::kListItem, {{HelpSpan::Kind::kLink, panel.heading, panel.number}}});
    }
  }
  return v.contents;
}

// With panel ids shown, panel 12 headed Printing gives "12  Printing"; the contents list uses the
// bare headings.
std::string HeadingOf(const Viewer& v) {
  if (v.page == kContentsPage) return kContentsText;
  const HelpPanel* panel = v.setup.document->Find(v.page);
  return v.setup.showPanelIds ? std::to_string(panel->number) + "  " + panel->heading
                              : panel->heading;
}

LONG ViewHeight(HWND hwnd) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  // A window 480 high leaves 454 for the page; one lower than the bar leaves 0, not a negative
  // height.
  return std::max<LONG>(0, swp.cy - kBarHeight);
}

void ClampScroll(HWND hwnd, Viewer& v) {
  // A page of 900 in a view of 454 scrolls at most 446; a page that fits does not scroll.
  LONG most = std::max<LONG>(0, v.layout.height - ViewHeight(hwnd));
  v.scroll = std::clamp<LONG>(v.scroll, 0, most);
}

// Lays the page out to the window's width, measuring with the window's own fonts.
void LayOut(HWND hwnd, Viewer& v) {
  // While nothing is shown the layout stays stale, so the first page shown is still laid out.
  if (!v.layoutStale || !v.showing) return;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  HPS hps = WinGetPS(hwnd);
  PrepareFonts(hps);
  MeasureText measure = [&](std::string_view utf8, HelpFont font) {
    return Measured(v, hps, utf8, font);
  };
  v.heading = HeadingOf(v);
  v.layout = LayOutPanel(v.heading, BlocksOf(v), swp.cx, measure);
  SelectFont(hps, HelpFont::kBody);
  WinReleasePS(hps);
  v.layoutStale = false;
  // A wider window can break into fewer lines and shorten the page, leaving the old scroll past
  // its end.
  ClampScroll(hwnd, v);
}

// The buttons stand in the bar along the top, each as wide as its text and its padding.
void PlaceButtons(HWND hwnd, Viewer& v) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  HPS hps = WinGetPS(hwnd);
  // Centres the buttons in the bar: at a window height of 480 the bar spans 454 to 480 and the
  // buttons 458 to 476.
  LONG bottom = swp.cy - (kBarHeight + kButtonHeight) / 2;
  LONG x = kButtonGap;
  for (auto [text, button] :
       {std::pair{kBackText, v.backButton}, std::pair{kContentsText, v.contentsButton}}) {
    // A text 24 wide makes a button of 44, and the next one starts at 6 + 44 + 6 = 56.
    LONG width = Measured(v, hps, text, HelpFont::kBody) + 2 * kButtonPadding;
    WinSetWindowPos(button, NULLHANDLE, x, bottom, width, kButtonHeight, SWP_MOVE | SWP_SIZE);
    x += width + kButtonGap;
  }
  WinReleasePS(hps);
}

// Back has somewhere to go only after a page was left; Contents only away from the contents.
void EnableButtons(const Viewer& v) {
  WinEnableWindow(v.backButton, !v.history.empty());
  WinEnableWindow(v.contentsButton, v.page != kContentsPage);
}

// A placed text's rectangle in window pels.
RECTL RectOf(const PlacedText& t, LONG viewTop, LONG scroll) {
  // Top and bottom change roles with the direction: with viewTop 454 and scroll 100, a line from
  // 120 to 134 lies between 420 and 434.
  return {t.x, viewTop - (t.bottom - scroll), t.x + t.width, viewTop - (t.top - scroll)};
}

// A child window's rectangle in its parent's pels.
RECTL RectOf(HWND child) {
  SWP swp;
  WinQueryWindowPos(child, &swp);
  return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

// The right and top edges are outside, so rectangles that touch never share a point.
bool Inside(const RECTL& r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

void Redraw(HWND hwnd) {
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void GoTo(HWND hwnd, Viewer& v, std::uint16_t page, bool remember) {
  // Saved before page and scroll are overwritten. The first page shown and a jump to the same page
  // leave no step for Back.
  if (remember && v.showing && page != v.page) v.history.emplace_back(v.page, v.scroll);
  v.page = page;
  v.showing = true;
  v.scroll = 0;
  v.layoutStale = true;
  LayOut(hwnd, v);
  EnableButtons(v);
  Redraw(hwnd);
}

void Back(HWND hwnd, Viewer& v) {
  if (v.history.empty()) return;
  auto [page, scroll] = v.history.back();
  v.history.pop_back();
  // Not remembered, or the page being left would become the next target of Back.
  GoTo(hwnd, v, page, false);
  // GoTo has set the scroll to 0, so the old one is restored after it, and clamped because the
  // window may have been resized since. GoTo's invalidation already covers the repaint.
  v.scroll = scroll;
  ClampScroll(hwnd, v);
}

void ScrollBy(HWND hwnd, Viewer& v, LONG delta) {
  LONG before = v.scroll;
  v.scroll += delta;
  ClampScroll(hwnd, v);
  // At either end of the page the clamp undoes the move and nothing is repainted.
  if (v.scroll != before) Redraw(hwnd);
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
      // Skips only pieces wholly out of view; one cut by the upper edge is drawn whole, and the
      // bar painted later covers the excess.
      if (r.yTop <= 0 || r.yBottom >= viewTop) continue;
      SelectFont(hps, t.font);
      GpiSetColor(hps, t.link != 0 ? CLR_BLUE : CLR_BLACK);
      POINTL at{t.x, viewTop - (t.baseline - v->scroll)};
      CharStringAtUtf8(hps, at, t.text);
      if (t.link != 0) {
        POINTL from{t.x, at.y - 2}, to{t.x + t.width - 1, at.y - 2};
        GpiMove(hps, &from);
        GpiLine(hps, &to);
      }
    }
    for (const PlacedBullet& b : v->layout.bullets) {
      LONG top = viewTop - (b.top - v->scroll);
      // The 4 matches the default bulletSize, which LayOut uses by passing no metrics of its own.
      RECTL square{b.x, top - 4, b.x + 4, top};
      GpiFillRectIndex(hps, &square, CLR_DARKGRAY);
    }
    SelectFont(hps, HelpFont::kBody);
  }
  // Painted after the page, so that it hides text reaching above the view.
  RECTL bar{0, viewTop, swp.cx, swp.cy};
  GpiFillRectIndex(hps, &bar, CLR_PALEGRAY);  // the buttons, child windows, draw themselves
  WinEndPaint(hps);
}

bool Click(HWND hwnd, Viewer& v, LONG x, LONG y) {
  if (!v.showing) return false;
  LayOut(hwnd, v);
  LONG viewTop = ViewHeight(hwnd);
  // Lines scrolled up behind the bar still have rectangles there, and without this test a click on
  // the bar could follow a hidden link.
  if (y >= viewTop) return false;
  for (const PlacedText& t : v.layout.texts) {
    if (t.link != 0 && Inside(RectOf(t, viewTop, v.scroll), x, y)) {
      // GoTo replaces the texts this loop walks, so the return must follow at once.
      GoTo(hwnd, v, t.link, true);
      return true;
    }
  }
  return false;
}

bool Key(HWND hwnd, Viewer& v, MPARAM mp1, MPARAM mp2) {
  // A release arrives as WM_CHAR too; acting on it would do each step twice.
  if (SHORT1FROMMP(mp1) & KC_KEYUP) return false;
  // A page step keeps one body line of 14 in sight: a view of 454 moves by 440. In a very low
  // window it is still one line once a page is laid out.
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
      // Deliberately too far; ScrollBy clamps it to the last full view.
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
        // Line breaks depend on the width, and the buttons hang from the top edge, so both are
        // placed again.
        v->layoutStale = true;
        LayOut(hwnd, *v);
        PlaceButtons(hwnd, *v);
        Redraw(hwnd);
      }
      return 0;
    case WM_COMMAND:
      if (v != nullptr && v->showing) {
        auto command = static_cast<USHORT>(SHORT1FROMMP(mp1));
        if (command == kBackId) Back(hwnd, *v);
        if (command == kContentsId && v->page != kContentsPage) {
          GoTo(hwnd, *v, kContentsPage, true);
        }
        // The keys stay with the page: they scroll it, where a button would take Space.
        WinSetFocus(HWND_DESKTOP, hwnd);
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
    case WM_DESTROY:
      // Cleared before the delete, so that a later message finds no state instead of a freed one.
      WinSetWindowPtr(hwnd, QWL_USER, nullptr);
      delete v;
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

HWND CreateHelpViewer(const ViewerSetup& setup) {
  WinRegisterClass(NULLHANDLE, kViewerClass, ViewerProc, CS_SIZEREDRAW, 0);
  LONG screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // Centred: a screen 1024 wide gives 292. A screen smaller than the window gives 0.
  LONG x = std::max<LONG>(0, (screenWidth - kDefaultWidth) / 2);
  LONG y = std::max<LONG>(0, (screenHeight - kDefaultHeight) / 2);
  HWND hwnd = WinCreateWindow(HWND_DESKTOP, kViewerClass, setup.title.c_str(), WS_CLIPCHILDREN, x,
                              y, kDefaultWidth, kDefaultHeight, NULLHANDLE, HWND_TOP,
                              kViewerWindowId, nullptr, nullptr);
  if (!hwnd) return NULLHANDLE;
  // Set before PlaceButtons measures the button texts, whose widths are then remembered.
  WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof kBodyFont, kBodyFont);
  auto* v = new Viewer;
  v->setup = setup;
  // The buttons take the viewer's font; their commands come to the viewer, their owner.
  for (auto [text, id, button] : {std::tuple{kBackText, kBackId, &v->backButton},
                                  std::tuple{kContentsText, kContentsId, &v->contentsButton}}) {
    *button = WinCreateWindow(hwnd, WC_BUTTON, text, WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd,
                              HWND_TOP, id, nullptr, nullptr);
  }
  // Stored before the check below, so that on failure WinDestroyWindow frees the state through
  // WM_DESTROY.
  WinSetWindowPtr(hwnd, QWL_USER, v);
  if (!v->backButton || !v->contentsButton) {
    WinDestroyWindow(hwnd);
    return NULLHANDLE;
  }
  // The buttons were created with no size and get their places here.
  PlaceButtons(hwnd, *v);
  return hwnd;
}

bool ShowHelpPage(HWND viewer, std::uint16_t page, bool remember) {
  Viewer* v = ViewerOf(viewer);
  if (v == nullptr) return false;
  // Tested before anything changes, so a refused page leaves the viewer as it was.
  if (page != kContentsPage && v->setup.document->Find(page) == nullptr) return false;
  GoTo(viewer, *v, page, remember);
  // Without move or size flags the zeros are ignored, and the window comes up with its page
  // already laid out.
  WinSetWindowPos(viewer, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
  return true;
}

HelpViewerState QueryViewer(HWND viewer) {
  HelpViewerState state;
  Viewer* v = ViewerOf(viewer);
  // A viewer that has shown no page answers like a window that is not a viewer: the default state.
  if (v == nullptr || !v->showing) return state;
  state.viewer = viewer;
  state.panel = v->page;
  state.heading = v->heading;
  state.scroll = v->scroll;
  state.pageHeight = v->layout.height;
  state.backButton = RectOf(v->backButton);
  state.contentsButton = RectOf(v->contentsButton);
  return state;
}

bool FindViewerLink(HWND viewer, std::uint16_t target, POINTL* where) {
  Viewer* v = ViewerOf(viewer);
  if (v == nullptr || !v->showing) return false;
  LayOut(viewer, *v);
  LONG viewTop = ViewHeight(viewer);
  for (const PlacedText& t : v->layout.texts) {
    RECTL r = RectOf(t, viewTop, v->scroll);
    // The line must lie wholly within the view's height, so the middle point returned is never
    // behind the bar, where Click would refuse it.
    if (t.link == target && r.yBottom >= 0 && r.yTop <= viewTop) {
      *where = {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
      return true;
    }
  }
  return false;
}

}  // namespace pmhost::help
