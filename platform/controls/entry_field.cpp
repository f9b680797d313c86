// WC_ENTRYFIELD: one line of UTF-8 text, kept as the window's text, edited with a caret and a
// selection. The text limit counts bytes and an insertion that would not fit whole is refused,
// so a character is never cut. Every change by the user sends EN_CHANGE to the owner.
//
// The text may also change under the field (WinSetWindowText); the caret, the selection and
// the scroll position are brought back inside it whenever the field next uses them.
#include <algorithm>
#include <vector>

#include "controls/control_kit.h"
#include "kernel/utf8.h"

namespace pmhost::controls {
namespace {

constexpr ULONG kDefaultLimit = 32;
constexpr LONG kInset = kEntryMargin;

struct EntryState {
  std::size_t anchor = 0;  // the selection runs between anchor and cursor (bytes)
  std::size_t cursor = 0;
  LONG scroll = 0;  // pels of text hidden at the left
  ULONG limit = kDefaultLimit;
  bool focused = false;
  bool changed = false;
  bool dragging = false;
};

struct Field {
  HWND hwnd;
  EntryState& state;
  std::string text;

  explicit Field(HWND h) : hwnd(h), state(StateOf<EntryState>(h)), text(TextOf(h)) {
    state.anchor = utf8::Boundary(text, state.anchor);
    state.cursor = utf8::Boundary(text, state.cursor);
  }
  std::size_t SelStart() const { return std::min(state.anchor, state.cursor); }
  std::size_t SelEnd() const { return std::max(state.anchor, state.cursor); }
  bool HasSelection() const { return state.anchor != state.cursor; }

  void MoveTo(std::size_t at, bool extend) {
    state.cursor = at;
    if (!extend) state.anchor = at;
    WinInvalidateRect(hwnd, nullptr, FALSE);
  }

  // Replaces the selection by `insert`, or by as much of it as fits the limit in whole
  // characters when `partial`. False, with nothing changed, when the insertion is refused.
  bool Replace(std::string_view insert, bool partial = false) {
    std::size_t kept = text.size() - (SelEnd() - SelStart());
    std::size_t room = state.limit > kept ? state.limit - kept : 0;
    std::size_t take = 0;
    while (take < insert.size() && utf8::NextBoundary(insert, take) <= room) {
      take = utf8::NextBoundary(insert, take);
    }
    if ((take < insert.size() && (!partial || take == 0)) || (insert.empty() && !HasSelection())) {
      return false;
    }
    std::size_t start = SelStart();
    text.replace(start, SelEnd() - start, insert.substr(0, take));
    state.anchor = state.cursor = start + take;
    Commit();
    return true;
  }

  void Commit() {
    state.changed = true;
    WinSetWindowText(hwnd, text.c_str());
    NotifyOwner(hwnd, EN_CHANGE);
  }

  void Copy() const {
    if (HasSelection()) SetClipboardText(text.substr(SelStart(), SelEnd() - SelStart()));
  }
};

// The clipboard's text as one line of valid UTF-8: it ends at the first line break, and other
// control characters are left out.
std::string PastableText() {
  std::string clip = utf8::Sanitized(QueryClipboardText());
  clip = clip.substr(0, clip.find_first_of("\r\n"));
  std::erase_if(clip, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  return clip;
}

// Whether the key is a character to type (not a control character, not with Ctrl or Alt).
bool IsTypedCharacter(const Key& key) {
  return key.utf8 >= 0x20 && key.utf8 != 0x7F && !key.Ctrl() && !key.Alt() &&
         key.vk != VK_BACKSPACE && key.vk != VK_TAB && key.vk != VK_BACKTAB && !key.IsEnter() &&
         key.vk != VK_ESC;
}

bool HandleKey(HWND hwnd, const Key& key) {
  if (key.up) return false;
  Field f(hwnd);
  if (IsTypedCharacter(key)) {
    std::string typed = utf8::Sanitized(utf8::UnpackCharacter(key.utf8));
    if (utf8::CharLength(typed, 0) != typed.size()) return true;  // not one whole character
    f.Replace(typed);
    return true;
  }
  bool ctrlOnly = key.Ctrl() && !key.Alt();
  auto letter = [&](char c) { return key.utf8 == ULONG(c) || key.utf8 == ULONG(c - 'a' + 'A'); };
  if (ctrlOnly && letter('c')) {
    f.Copy();
    return true;
  }
  if (ctrlOnly && letter('x')) {
    f.Copy();
    if (f.HasSelection()) f.Replace("");
    return true;
  }
  if (ctrlOnly && letter('v')) {
    f.Replace(PastableText(), true);
    return true;
  }
  if (ctrlOnly && letter('a')) {
    f.state.anchor = 0;
    f.MoveTo(f.text.size(), true);
    return true;
  }
  switch (key.vk) {
    case VK_LEFT:
      f.MoveTo(!key.Shift() && f.HasSelection() ? f.SelStart()
                                                : utf8::PreviousBoundary(f.text, f.state.cursor),
               key.Shift());
      return true;
    case VK_RIGHT:
      f.MoveTo(!key.Shift() && f.HasSelection() ? f.SelEnd()
                                                : utf8::NextBoundary(f.text, f.state.cursor),
               key.Shift());
      return true;
    case VK_HOME:
      f.MoveTo(0, key.Shift());
      return true;
    case VK_END:
      f.MoveTo(f.text.size(), key.Shift());
      return true;
    case VK_BACKSPACE:
      if (!f.HasSelection()) f.state.anchor = utf8::PreviousBoundary(f.text, f.state.cursor);
      f.Replace("");
      return true;
    case VK_DELETE:
      if (key.Shift()) f.Copy();  // Shift+Delete cuts
      if (!f.HasSelection()) f.state.anchor = utf8::NextBoundary(f.text, f.state.cursor);
      f.Replace("");
      return true;
    case VK_INSERT:
      if (key.Shift()) f.Replace(PastableText(), true);
      if (key.Ctrl()) f.Copy();
      return true;
    default:
      return false;
  }
}

// Text positions in the window: where the text starts (scrolled) and its baseline.
struct Layout {
  std::vector<LONG> xs;
  FontMeasures font;
  LONG left = 0, width = 0, baseline = 0;
};

Layout LayOutField(HWND hwnd, HPS hps, const Field& f, SIZEL size) {
  Layout layout;
  QueryUtf8Positions(hps, f.text, &layout.xs);
  QueryFontMeasures(hps, &layout.font);
  layout.left = kInset;
  layout.width = std::max<LONG>(size.cx - 2 * kInset, 1);
  layout.baseline = (size.cy - layout.font.height) / 2 + layout.font.descent;
  // Scrolling keeps the caret in sight, and no more text hidden than needed.
  LONG caret = layout.xs[f.state.cursor];
  LONG& scroll = f.state.scroll;
  if (caret - scroll > layout.width - 1) scroll = caret - layout.width + 1;
  if (caret < scroll) scroll = caret;
  scroll = std::max<LONG>(0, std::min(scroll, layout.xs.back() - layout.width + 1));
  scroll = std::max<LONG>(scroll, 0);
  (void)hwnd;
  return layout;
}

void Paint(HWND hwnd) {
  SIZEL size;
  bool enabled = IsEnabled(hwnd);
  HPS hps = BeginControlPaint(hwnd, &size, enabled ? CLR_WHITE : CLR_PALEGRAY);
  Field f(hwnd);
  Layout l = LayOutField(hwnd, hps, f, size);
  OutlineBox(hps, {0, 0, size.cx, size.cy}, enabled ? kRgbBlack : kRgbDarkGray);
  LONG x0 = l.left - f.state.scroll;
  GpiSetColor(hps, TextColor(hwnd));
  CharStringAtUtf8(hps, {x0, l.baseline}, f.text);
  if (f.HasSelection() && f.state.focused) {
    // The selected part again, light on dark.
    RECTL band{x0 + l.xs[f.SelStart()], l.baseline - l.font.descent, x0 + l.xs[f.SelEnd()],
               l.baseline + l.font.ascent};
    WinFillRect(hps, &band, CLR_DARKBLUE);
    GpiSetColor(hps, kRgbWhite);
    CharStringAtUtf8(hps, {band.xLeft, l.baseline},
                     std::string_view(f.text).substr(f.SelStart(), f.SelEnd() - f.SelStart()));
  }
  if (f.state.focused) {
    POINTL top{x0 + l.xs[f.state.cursor], l.baseline + l.font.ascent - 1};
    POINTL bottom{top.x, l.baseline - l.font.descent};
    GpiSetColor(hps, kRgbBlack);
    GpiMove(hps, &bottom);
    GpiLine(hps, &top);
  }
  // The border again, over text that reaches into it.
  OutlineBox(hps, {0, 0, size.cx, size.cy}, enabled ? kRgbBlack : kRgbDarkGray);
  WinEndPaint(hps);
}

// The byte offset of the character boundary nearest to a point of the window.
std::size_t OffsetAt(HWND hwnd, LONG x) {
  HPS hps = WinGetPS(hwnd);
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  Field f(hwnd);
  Layout l = LayOutField(hwnd, hps, f, {swp.cx, swp.cy});
  WinReleasePS(hps);
  LONG textX = x - l.left + f.state.scroll;
  std::size_t best = 0;
  for (std::size_t at = 0; at <= f.text.size(); at = utf8::NextBoundary(f.text, at)) {
    if (std::abs(l.xs[at] - textX) < std::abs(l.xs[best] - textX)) best = at;
    if (at == f.text.size()) break;
  }
  return best;
}

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      if (!IsEnabled(hwnd)) return TRUE;
      WinSetFocus(HWND_DESKTOP, hwnd);
      Field f(hwnd);
      f.MoveTo(OffsetAt(hwnd, SHORT1FROMMP(mp1)), false);
      f.state.dragging = true;
      return TRUE;
    }
    // Without pointer motion from every display, a drag selects when the button comes up.
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP: {
      EntryState& state = StateOf<EntryState>(hwnd);
      if (!state.dragging) return TRUE;
      if (msg == WM_BUTTON1UP) state.dragging = false;
      Field(hwnd).MoveTo(OffsetAt(hwnd, SHORT1FROMMP(mp1)), true);
      return TRUE;
    }
    case WM_CHAR:
      if (IsEnabled(hwnd) && HandleKey(hwnd, KeyFrom(mp1, mp2))) return TRUE;
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS: {
      EntryState& state = StateOf<EntryState>(hwnd);
      state.focused = mp2 != FALSE;
      state.dragging = false;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      NotifyOwner(hwnd, state.focused ? EN_SETFOCUS : EN_KILLFOCUS);
      return 0;
    }
    case WM_QUERYDLGCODE:
      return DLGC_ENTRYFIELD;
    case EM_SETTEXTLIMIT:
      StateOf<EntryState>(hwnd).limit = static_cast<ULONG>(SHORT1FROMMP(mp1) & 0xFFFF);
      return TRUE;
    case EM_QUERYCHANGED: {
      EntryState& state = StateOf<EntryState>(hwnd);
      bool changed = state.changed;
      state.changed = false;
      return changed;
    }
    case EM_QUERYSEL: {
      Field f(hwnd);
      return MPFROM2SHORT(static_cast<SHORT>(f.SelStart()), static_cast<SHORT>(f.SelEnd()));
    }
    case EM_SETSEL: {
      Field f(hwnd);
      auto clamp = [&](SHORT v) {
        return utf8::Boundary(f.text, std::min<std::size_t>(USHORT(v), f.text.size()));
      };
      f.state.anchor = clamp(SHORT1FROMMP(mp1));
      f.MoveTo(clamp(SHORT2FROMMP(mp1)), true);
      return TRUE;
    }
    case EM_COPY:
      Field(hwnd).Copy();
      return TRUE;
    case EM_CUT:
    case EM_CLEAR: {
      Field f(hwnd);
      if (msg == EM_CUT) f.Copy();
      if (f.HasSelection()) f.Replace("");
      return TRUE;
    }
    case EM_PASTE:
      Field(hwnd).Replace(PastableText(), true);
      return TRUE;
    case WM_DESTROY:
      DropState<EntryState>(hwnd);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

const ClassRegistrar registrar(WC_ENTRYFIELD, EntryFieldProc);

}  // namespace
}  // namespace pmhost::controls
