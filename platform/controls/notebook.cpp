// WC_NOTEBOOK: pages in an order of their own, each with an optional window and tab text. Major
// pages show a tab down the right side; the top page's window fills the page area on the left
// (sized to it with BKA_AUTOPAGESIZE) and every other page's window is hidden. A click on a tab,
// Ctrl+Page Up/Down (from anywhere in the notebook), the arrows and a tab's mnemonic turn the
// page. Deleting a page, or destroying the notebook, destroys the page's window.
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/control_kit.h"

namespace pmhost::controls {
namespace {

constexpr LONG kMargin = 4;
constexpr LONG kTabPadding = 8;
constexpr LONG kMinTabWidth = 40;

struct Page {
  ULONG id = 0;
  USHORT style = 0;
  HWND window;
  std::string tab;
};

struct NotebookState {
  std::vector<Page> pages;
  ULONG top = 0;  // the page shown; 0 when there is none
  // Starts at 1 because 0 means no page. Deletions do not lower it, so a deleted page's id is not
  // given to the next one.
  ULONG nextId = 1;
  bool focused = false;
};

NotebookState& State(HWND hwnd) {
  return StateOf<NotebookState>(hwnd);
}

// Gives end() for an unknown id, 0 included, so callers compare before using the result. Inserting
// or erasing a page makes the iterator invalid.
std::vector<Page>::iterator Find(NotebookState& s, ULONG id) {
  return std::find_if(s.pages.begin(), s.pages.end(), [&](const Page& p) { return p.id == id; });
}

bool HasTab(const Page& page) {
  return page.style & BKA_MAJOR;
}

// Where the parts of the notebook lie, from its size and its tabs' texts.
struct Geometry {
  RECTL pageArea;
  LONG tabLeft = 0, tabRight = 0, tabHeight = 0, tabTop = 0;
  // `index` counts only pages with a tab, from the top down, while y grows upwards: with tabTop
  // 196 and tabHeight 24, tab 0 spans y 172 to 196 and tab 1 spans 148 to 172.
  RECTL Tab(int index) const {
    return {tabLeft, tabTop - (index + 1) * tabHeight, tabRight, tabTop - index * tabHeight};
  }
};

// Worked out afresh for each use, so painting, clicks and page placement agree after a resize or a
// new text. A notebook of 300 by 200 with tabs 40 wide has them from x 256 to 296 and its page
// area from (5, 5) to (255, 195).
Geometry Measure(HWND hwnd, const NotebookState& s) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  HPS hps = WinGetPS(hwnd);
  FontMeasures font;
  QueryFontMeasures(hps, &font);
  LONG widest = kMinTabWidth;
  for (const Page& page : s.pages) {
    if (HasTab(page))
      widest = std::max(widest, MeasureMnemonicText(hps, page.tab).cx + 2 * kTabPadding);
  }
  WinReleasePS(hps);
  Geometry g;
  g.tabRight = swp.cx - kMargin;
  g.tabLeft = std::max<LONG>(kMargin, g.tabRight - widest);
  g.tabHeight = font.height + kTabPadding;
  g.tabTop = swp.cy - kMargin;
  g.pageArea = {kMargin + 1, kMargin + 1, g.tabLeft - 1, swp.cy - kMargin - 1};
  return g;
}

// The top page's window shown in the page area, every other page's window hidden.
void PlacePages(HWND hwnd) {
  NotebookState& s = State(hwnd);
  Geometry g = Measure(hwnd, s);
  const RECTL& area = g.pageArea;
  for (const Page& page : s.pages) {
    if (!page.window) continue;
    if (page.id != s.top) {
      WinShowWindow(page.window, FALSE);
      continue;
    }
    ULONG flags = SWP_MOVE | SWP_SHOW;
    // Without this flag the width and height passed below are ignored: the window keeps its own
    // size and only moves to the area's lower-left corner.
    if (page.style & BKA_AUTOPAGESIZE) flags |= SWP_SIZE;
    WinSetWindowPos(page.window, HWND_TOP, area.xLeft, area.yBottom, area.xRight - area.xLeft,
                    area.yTop - area.yBottom, flags);
  }
}

bool IsWithin(HWND window, HWND ancestor) {
  for (; window; window = WinQueryWindow(window, QW_PARENT)) {
    if (window == ancestor) return true;
    if (window == HWND_DESKTOP || window == HWND_OBJECT) return false;
  }
  return false;
}

void TurnTo(HWND hwnd, ULONG id) {
  NotebookState& s = State(hwnd);
  auto page = Find(s, id);
  // An unknown page or the one already shown changes nothing, and the owner gets no
  // BKN_PAGESELECTED.
  if (page == s.pages.end() || s.top == id) return;
  ULONG old = s.top;
  auto oldPage = Find(s, old);
  // The focus does not stay in a page that is no longer shown.
  if (oldPage != s.pages.end() && oldPage->window &&
      IsWithin(WinQueryFocus(HWND_DESKTOP), oldPage->window)) {
    WinSetFocus(HWND_DESKTOP, hwnd);
  }
  s.top = id;
  PlacePages(hwnd);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  // Told last, when `top` and the windows already agree, so a BKA_TOP query in answer gets the new
  // page.
  NotifyOwner(hwnd, BKN_PAGESELECTED, id);
}

bool Matches(const Page& page, USHORT filter) {
  // Filter 0 lets every page through; otherwise the page must share the major or minor bit with
  // it, and a filter holding neither bit finds nothing.
  return filter == 0 || (page.style & filter & (BKA_MAJOR | BKA_MINOR)) != 0;
}

ULONG QueryPageId(HWND hwnd, ULONG ref, USHORT order, USHORT filter) {
  NotebookState& s = State(hwnd);
  auto& pages = s.pages;
  auto first = [&](auto begin, auto end) -> ULONG {
    auto found = std::find_if(begin, end, [&](const Page& p) { return Matches(p, filter); });
    return found != end ? found->id : 0;
  };
  switch (order) {
    case BKA_FIRST:
      return first(pages.begin(), pages.end());
    case BKA_LAST:
      return first(pages.rbegin(), pages.rend());
    case BKA_TOP:
      return s.top;
    case BKA_NEXT: {
      auto at = Find(s, ref);
      return at == pages.end() ? 0 : first(at + 1, pages.end());
    }
    case BKA_PREV: {
      auto at = Find(s, ref);
      if (at == pages.end()) return 0;
      // A reverse iterator made from `at` points at the element before it: with pages 1, 2, 3 and
      // ref 3 the search begins at 2 and goes on to 1.
      return first(std::make_reverse_iterator(at), pages.rend());
    }
    default:
      return 0;
  }
}

// Returns the new id, or 0 with nothing inserted when `order` is unknown or when BKA_NEXT or
// BKA_PREV names a missing `ref`.
ULONG InsertPage(HWND hwnd, ULONG ref, USHORT style, USHORT order) {
  NotebookState& s = State(hwnd);
  auto at = s.pages.end();
  if (order == BKA_FIRST) {
    at = s.pages.begin();
  } else if (order == BKA_NEXT || order == BKA_PREV) {
    at = Find(s, ref);
    if (at == s.pages.end()) return 0;
    if (order == BKA_NEXT) ++at;
  } else if (order != BKA_LAST) {
    return 0;
  }
  Page page;
  page.id = s.nextId++;
  page.style = style;
  s.pages.insert(at, page);
  // The first page becomes the top one without BKN_PAGESELECTED. It has no window yet, so a
  // repaint is enough.
  if (s.top == 0) s.top = page.id;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return page.id;
}

void DeletePages(HWND hwnd, ULONG id, bool all) {
  NotebookState& s = State(hwnd);
  // Windows are gathered first and destroyed after the list is updated, so a message that arrives
  // during the destruction finds no page with a dying window.
  std::vector<HWND> doomed;
  if (all) {
    for (const Page& p : s.pages) doomed.push_back(p.window);
    s.pages.clear();
    s.top = 0;
  } else {
    auto at = Find(s, id);
    if (at == s.pages.end()) return;
    doomed.push_back(at->window);
    at = s.pages.erase(at);
    if (s.top == id) {
      // The following page takes over, else the last one left: of pages 1, 2, 3, deleting top page
      // 2 shows 3, and deleting top page 3 shows 2. The owner is not notified.
      s.top = at != s.pages.end() ? at->id : s.pages.empty() ? 0 : s.pages.back().id;
    }
  }
  for (HWND w : doomed) {
    if (w) WinDestroyWindow(w);
  }
  PlacePages(hwnd);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd) {
  SIZEL size;
  HPS hps = BeginControlPaint(hwnd, &size);
  NotebookState& s = State(hwnd);
  Geometry g = Measure(hwnd, s);
  RECTL frame{g.pageArea.xLeft - 1, g.pageArea.yBottom - 1, g.pageArea.xRight + 1,
              g.pageArea.yTop + 1};
  OutlineBox(hps, frame, kRgbDarkGray);
  int index = 0;
  for (const Page& page : s.pages) {
    if (!HasTab(page)) continue;
    // Counts only drawn tabs, as ClickAt does, so that both give a page the same rectangle.
    RECTL tab = g.Tab(index++);
    bool isTop = page.id == s.top;
    // The top page's tab joins its page: it has no edge on the page's side.
    if (isTop) WinFillRect(hps, &tab, CLR_WHITE);
    OutlineBox(hps, tab, kRgbDarkGray);
    if (isTop) {
      // White over the left edge only, sparing the end pels: a tab from y 172 to 196 gets a line
      // from 173 to 194.
      POINTL a{tab.xLeft, tab.yBottom + 1}, b{tab.xLeft, tab.yTop - 2};
      GpiSetColor(hps, kRgbWhite);
      GpiMove(hps, &a);
      GpiLine(hps, &b);
    }
    RECTL text = DrawMnemonicText(hps, page.tab, tab, DT_CENTER | DT_VCENTER, kRgbBlack);
    if (isTop && s.focused) {
      OutlineBox(hps, {text.xLeft - 2, text.yBottom, text.xRight + 2, text.yTop}, kRgbBlack);
    }
  }
  WinEndPaint(hps);
}

// The next or previous page from the top one, among those that `filter` lets through.
void Step(HWND hwnd, bool forward, USHORT filter) {
  NotebookState& s = State(hwnd);
  // 0 comes back at either end and when there is no top page, so stepping does not wrap around.
  ULONG next = QueryPageId(hwnd, s.top, forward ? BKA_NEXT : BKA_PREV, filter);
  if (next != 0) TurnTo(hwnd, next);
}

// True means the key was used; otherwise NotebookProc passes it to WinDefWindowProc. The order of
// the tests matters: keys that work from inside a page come before the focus check.
bool HandleKey(HWND hwnd, const Key& key) {
  if (key.up) return false;
  NotebookState& s = State(hwnd);
  if (key.Ctrl() && (key.vk == VK_PAGEDOWN || key.vk == VK_PAGEUP)) {
    Step(hwnd, key.vk == VK_PAGEDOWN, 0);
    return true;
  }
  // A tab's mnemonic: with Alt from anywhere in the notebook, alone when the notebook itself
  // has the focus.
  if (key.utf8 != 0 && !key.Ctrl() && (key.Alt() || s.focused)) {
    for (const Page& page : s.pages) {
      if (HasTab(page) && MatchesMnemonic(page.tab, key.utf8)) {
        TurnTo(hwnd, page.id);
        return true;
      }
    }
  }
  if (!s.focused || key.Alt() || key.Ctrl()) return false;
  switch (key.vk) {
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
      // Arrows visit only pages with a tab, Page Up and Page Down visit all: with 1 major, 2 minor
      // and 3 major, Down from 1 goes to 3 and Page Down to 2.
      Step(hwnd, key.vk == VK_DOWN || key.vk == VK_RIGHT, BKA_MAJOR);
      return true;
    case VK_PAGEDOWN:
    case VK_PAGEUP:
      Step(hwnd, key.vk == VK_PAGEDOWN, 0);
      return true;
    // Moves the focus into the top page; without a window or a tab stop there the key is left to
    // the default handling.
    case VK_TAB: {
      auto top = Find(s, s.top);
      if (top == s.pages.end() || !top->window) return false;
      HWND first = NextTabStop(top->window, NULLHANDLE, true);
      if (first) WinSetFocus(HWND_DESKTOP, first);
      return first != NULLHANDLE;
    }
    default:
      return false;
  }
}

void ClickAt(HWND hwnd, LONG x, LONG y) {
  NotebookState& s = State(hwnd);
  Geometry g = Measure(hwnd, s);
  WinSetFocus(HWND_DESKTOP, hwnd);
  int index = 0;
  for (const Page& page : s.pages) {
    if (!HasTab(page)) continue;
    RECTL tab = g.Tab(index++);
    // Right and upper bounds are exclusive, so a point on the line between two tabs belongs to the
    // upper one alone.
    if (x >= tab.xLeft && x < tab.xRight && y >= tab.yBottom && y < tab.yTop) {
      TurnTo(hwnd, page.id);
      return;
    }
  }
}

MRESULT SetTabText(HWND hwnd, ULONG id, PCSZ text) {
  NotebookState& s = State(hwnd);
  auto page = Find(s, id);
  if (page == s.pages.end()) return FALSE;
  page->tab = text != nullptr ? text : "";
  // A wider text may widen the tabs, and so narrow the page area.
  PlacePages(hwnd);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

// Returns the full length without the terminator even when the copy is cut, so a caller can ask
// for the size with a null `out`: "Pages" into a textLen of 4 stores "Pag" and returns 5.
MRESULT QueryTabText(HWND hwnd, ULONG id, BOOKTEXT* out) {
  NotebookState& s = State(hwnd);
  auto page = Find(s, id);
  if (page == s.pages.end()) return 0;
  if (out != nullptr && out->pString != nullptr && out->textLen > 0) {
    std::size_t n = std::min<std::size_t>(page->tab.size(), out->textLen - 1);
    std::memcpy(out->pString, page->tab.data(), n);
    out->pString[n] = '\0';
  }
  return page->tab.size();
}

MRESULT NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case BKM_INSERTPAGE:
      return InsertPage(hwnd, ULONGFROMMP(mp1), static_cast<USHORT>(SHORT1FROMMP(mp2)),
                        static_cast<USHORT>(SHORT2FROMMP(mp2)));
    case BKM_DELETEPAGE:
      DeletePages(hwnd, ULONGFROMMP(mp1), (SHORT1FROMMP(mp2) & BKA_ALL) != 0);
      return TRUE;
    case BKM_TURNTOPAGE: {
      NotebookState& s = State(hwnd);
      if (Find(s, ULONGFROMMP(mp1)) == s.pages.end()) return FALSE;
      TurnTo(hwnd, ULONGFROMMP(mp1));
      return TRUE;
    }
    case BKM_QUERYPAGEID:
      return QueryPageId(hwnd, ULONGFROMMP(mp1), static_cast<USHORT>(SHORT1FROMMP(mp2)),
                         static_cast<USHORT>(SHORT2FROMMP(mp2)));
    case BKM_QUERYPAGEWINDOWHWND: {
      NotebookState& s = State(hwnd);
      auto page = Find(s, ULONGFROMMP(mp1));
      return page != s.pages.end() ? MPFROMHWND(page->window) : 0;
    }
    case BKM_SETPAGEWINDOWHWND: {
      NotebookState& s = State(hwnd);
      auto page = Find(s, ULONGFROMMP(mp1));
      if (page == s.pages.end()) return FALSE;
      page->window = HWNDFROMMP(mp2);
      PlacePages(hwnd);
      return TRUE;
    }
    case BKM_SETTABTEXT:
      return SetTabText(hwnd, ULONGFROMMP(mp1), static_cast<PCSZ>(PVOIDFROMMP(mp2)));
    case BKM_QUERYTABTEXT:
      return QueryTabText(hwnd, ULONGFROMMP(mp1), static_cast<BOOKTEXT*>(PVOIDFROMMP(mp2)));
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_SIZE:
      PlacePages(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
      ClickAt(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      return TRUE;
    case WM_CHAR:
      if (HandleKey(hwnd, KeyFrom(mp1, mp2))) return TRUE;
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
      State(hwnd).focused = mp2 != FALSE;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_DESTROY: {
      // Page windows that are the notebook's children go with it; any other goes now.
      for (const Page& page : State(hwnd).pages) {
        if (page.window && !IsWithin(page.window, hwnd)) WinDestroyWindow(page.window);
      }
      // Comes last, since the loop above still reads the state.
      DropState<NotebookState>(hwnd);
      return 0;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

const ClassRegistrar registrar(WC_NOTEBOOK, NotebookProc);

}  // namespace
}  // namespace pmhost::controls
