// What the controls share: their state behind a window word, notifications to the owner, the
// keys they look at, and texts drawn with a mnemonic ('~' before a letter underlines it, and
// Alt with that letter acts on the control). Internal to the controls.
#pragma once

#include <string>
#include <string_view>

#include "controls/controls.h"
#include "gpi/gpi.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::controls {

// The window word (of the class's own bytes) that holds a control's state object.
inline constexpr LONG kStateWord = 4;
inline constexpr ULONG kControlWindowData = 8;

// Registers a predefined class while the library loads.
struct ClassRegistrar {
  ClassRegistrar(PCSZ pszClass, PFNWP proc, ULONG style = 0) {
    AddSystemClass(pszClass, proc, style, kControlWindowData);
  }
};

// The control's state, made on first use and deleted by DropState at WM_DESTROY. A message
// that comes after WM_DESTROY (the focus leaving a window on its way out, say) finds a
// throw-away state, so nothing is made again that nobody would delete.
inline void* const kStateGone = reinterpret_cast<void*>(1);
template <class State>
State& StateOf(HWND hwnd) {
  void* word = WinQueryWindowPtr(hwnd, kStateWord);
  if (word == kStateGone) {
    thread_local State scrap;
    scrap = State{};
    return scrap;
  }
  auto* state = static_cast<State*>(word);
  if (state == nullptr) {
    state = new State;
    WinSetWindowPtr(hwnd, kStateWord, state);
  }
  return *state;
}
template <class State>
void DropState(HWND hwnd) {
  void* word = WinQueryWindowPtr(hwnd, kStateWord);
  if (word != kStateGone) delete static_cast<State*>(word);
  WinSetWindowPtr(hwnd, kStateWord, kStateGone);
}

ULONG StyleOf(HWND hwnd);
std::string TextOf(HWND hwnd);

// WM_CONTROL to the owner: mp1 = MPFROM2SHORT(id, code), mp2 = the control.
MRESULT NotifyOwner(HWND hwnd, USHORT code, MPARAM mp2 = 0);

// WM_CHAR: a key press (not a release) and what it carries.
struct Key {
  USHORT flags = 0;
  ULONG utf8 = 0;
  USHORT vk = 0;
  bool up = false;
  bool Shift() const { return flags & KC_SHIFT; }
  bool Ctrl() const { return flags & KC_CTRL; }
  bool Alt() const { return flags & KC_ALT; }
  bool IsVirtual(USHORT key) const { return vk == key; }
  bool IsSpace() const { return vk == VK_SPACE || utf8 == ' '; }
  bool IsEnter() const { return vk == VK_NEWLINE || vk == VK_ENTER; }
};
Key KeyFrom(MPARAM mp1, MPARAM mp2);

// The text without its '~' marks, and the byte offset of the character to underline (npos when
// none).
struct MnemonicText {
  std::string shown;
  std::size_t underline = std::string::npos;
};
MnemonicText ParseMnemonic(std::string_view text);
// Whether the key's character is the text's mnemonic (letters match either case).
bool MatchesMnemonic(std::string_view text, ULONG utf8);

// The dialog's next item that takes the focus by Tab (visible, enabled, WS_TABSTOP), in
// template order after `from` (before it when !forward), wrapping round; with a null `from`, the
// first (last). Null when the dialog has none.
HWND NextTabStop(HWND dialog, HWND from, bool forward);

// An ES_MARGIN entry field's border and space around its text: the dialog grows the field by
// this much on every side, so its text has the height that the template gives.
inline constexpr LONG kEntryMargin = 2;

// Colours of lines and texts, as 0xRRGGBB values: the controls paint in RGB mode (areas are
// filled with WinFillRect, which takes colour indices).
inline constexpr LONG kRgbBlack = 0x000000;
inline constexpr LONG kRgbWhite = 0xFFFFFF;
inline constexpr LONG kRgbDarkGray = 0x808080;

// A paint of the whole control in RGB mode over a background colour index; *size gets the size.
HPS BeginControlPaint(HWND hwnd, SIZEL* size, LONG background = CLR_PALEGRAY);
// The text colour: PP_FOREGROUNDCOLOR or black, dark grey when the control is disabled.
LONG TextColor(HWND hwnd);
bool IsEnabled(HWND hwnd);

// A one-pel outline inside the box.
void OutlineBox(HPS hps, const RECTL& box, LONG rgb);

// Draws a text with its mnemonic underlined, aligned in the box by DT_LEFT/CENTER/RIGHT and
// DT_TOP/VCENTER/BOTTOM. Returns the box that the text took.
RECTL DrawMnemonicText(HPS hps, std::string_view text, const RECTL& box, ULONG dtFlags, LONG rgb);
// The width and height that a text needs in the space's font.
SIZEL MeasureMnemonicText(HPS hps, std::string_view text);

}  // namespace pmhost::controls

PMHOST_API_END
