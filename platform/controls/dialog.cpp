// Dialogs: windows made from a decoded template, and the default dialog procedure, which gives
// the keyboard its dialog meaning: Tab and Shift+Tab along the tab stops in template order, Alt
// with an item's mnemonic, Enter and Escape as the commands DID_OK and DID_CANCEL (which a
// settings page ignores, so a page is never dismissed by a key). Items keep their template
// order as their order among the dialog's children, bottom to top.
#include <algorithm>
#include <vector>

#include "controls/control_kit.h"
#include "controls/dialog_template.h"
#include "trace.h"

namespace pmhost {
namespace {

const FontMeasures& DialogFont() {
  static const FontMeasures measures = [] {
    FontMeasures m;
    if (!MeasureFontNameSize(kDialogFont, &m)) m = {6, 13, 10, 3};
    return m;
  }();
  return measures;
}

// Rounded to the nearest pel, halves away from zero.
LONG Scale(LONG units, LONG numerator, LONG denominator) {
  LONG product = units * numerator;
  return product >= 0 ? (product + denominator / 2) / denominator
                      : -((-product + denominator / 2) / denominator);
}

PCSZ ClassOf(const DialogItemTemplate& item) {
  if (item.classNumber != 0) return WinClassFromNumber(0xFFFF0000u | item.classNumber);
  return item.className.c_str();
}

// For the trace: a predefined class by its number, or the registered name.
std::string ClassName(const DialogItemTemplate& item) {
  return item.classNumber != 0 ? "#" + std::to_string(item.classNumber) : item.className;
}

bool IsEntryFieldWithMargin(const DialogItemTemplate& item) {
  return ClassOf(item) == WC_ENTRYFIELD && (item.style & ES_MARGIN);
}

void SetPresParams(HWND hwnd, const DialogItemTemplate& item) {
  for (const DialogPresParam& pp : item.presParams) {
    WinSetPresParam(hwnd, pp.id, static_cast<ULONG>(pp.value.size()), pp.value.data());
  }
}

bool HasPresParam(const DialogItemTemplate& item, ULONG id) {
  for (const DialogPresParam& pp : item.presParams) {
    if (pp.id == id) return true;
  }
  return false;
}

HWND CreateItem(HWND frame, const DialogItemTemplate& item) {
  LONG x = DialogUnitsToPelsX(item.x), y = DialogUnitsToPelsY(item.y);
  LONG cx = DialogUnitsToPelsX(item.cx), cy = DialogUnitsToPelsY(item.cy);
  if (IsEntryFieldWithMargin(item)) {
    x -= controls::kEntryMargin;
    y -= controls::kEntryMargin;
    cx += 2 * controls::kEntryMargin;
    cy += 2 * controls::kEntryMargin;
  }
  HWND hwnd = WinCreateWindow(frame, ClassOf(item), item.text.c_str(), item.style, x, y, cx, cy,
                              frame, HWND_TOP, item.id, nullptr, nullptr);
  if (hwnd) SetPresParams(hwnd, item);
  return hwnd;
}

MRESULT DialogFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

const controls::ClassRegistrar registrar(WC_FRAME, DialogFrameProc);

bool TakesFocus(HWND item) {
  ULONG style = controls::StyleOf(item);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The item of the dialog that holds the window (the window itself or an ancestor), or null.
HWND ItemHolding(HWND dialog, HWND window) {
  for (; window && window != HWND_DESKTOP; window = WinQueryWindow(window, QW_PARENT)) {
    if (WinQueryWindow(window, QW_PARENT) == dialog) return window;
  }
  return NULLHANDLE;
}

ULONG DlgCode(HWND item) {
  return static_cast<ULONG>(WinSendMsg(item, WM_QUERYDLGCODE, 0, 0));
}

// Alt with an item's mnemonic: a button is pressed, a label or group box hands the focus to the
// next item that takes it, anything else takes the focus.
bool ActOnMnemonic(HWND dialog, ULONG utf8) {
  for (HWND item = WinQueryWindow(dialog, QW_BOTTOM); item; item = WinQueryWindow(item, QW_PREV)) {
    if (!TakesFocus(item) || !WinSendMsg(item, WM_MATCHMNEMONIC, utf8, 0)) continue;
    ULONG code = DlgCode(item);
    if (code & DLGC_STATIC) {
      HWND next = controls::NextTabStop(dialog, item, true);
      if (next) WinSetFocus(HWND_DESKTOP, next);
    } else {
      WinSetFocus(HWND_DESKTOP, item);
      if (code & DLGC_BUTTON) WinSendMsg(item, BM_CLICK, 0, 0);
    }
    return true;
  }
  return false;
}

bool PressDefaultButton(HWND dialog) {
  for (HWND item = WinQueryWindow(dialog, QW_BOTTOM); item; item = WinQueryWindow(item, QW_PREV)) {
    if (TakesFocus(item) && (DlgCode(item) & DLGC_DEFAULT)) {
      WinSendMsg(item, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

bool DialogKey(HWND dialog, const controls::Key& key) {
  if (key.up) return false;
  HWND focusItem = ItemHolding(dialog, WinQueryFocus(HWND_DESKTOP));
  if (key.vk == VK_TAB || key.vk == VK_BACKTAB) {
    bool forward = key.vk == VK_TAB && !key.Shift();
    HWND next = controls::NextTabStop(dialog, focusItem, forward);
    if (next) WinSetFocus(HWND_DESKTOP, next);
    return next != NULLHANDLE;
  }
  // Mnemonics: with Alt, or alone where the focus is on an item that takes no characters.
  bool plainAllowed = focusItem && !(DlgCode(focusItem) & DLGC_ENTRYFIELD);
  if (key.utf8 > ' ' && !key.Ctrl() && (key.Alt() || plainAllowed) &&
      ActOnMnemonic(dialog, key.utf8)) {
    return true;
  }
  if (key.Alt() || key.Ctrl()) return false;
  if (key.IsEnter()) {
    if (!PressDefaultButton(dialog)) {
      WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
    }
    return true;
  }
  if (key.vk == VK_ESC) {
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
    return true;
  }
  return false;
}

}  // namespace

namespace controls {

HWND NextTabStop(HWND dialog, HWND from, bool forward) {
  std::vector<HWND> items;
  for (HWND item = WinQueryWindow(dialog, QW_BOTTOM); item; item = WinQueryWindow(item, QW_PREV)) {
    items.push_back(item);
  }
  if (!forward) std::reverse(items.begin(), items.end());
  auto start = std::find(items.begin(), items.end(), from);
  std::size_t at = start == items.end() ? 0 : static_cast<std::size_t>(start - items.begin()) + 1;
  for (std::size_t n = 0; n < items.size(); ++n) {
    HWND item = items[(at + n) % items.size()];
    if (TakesFocus(item) && (StyleOf(item) & WS_TABSTOP)) return item;
  }
  return NULLHANDLE;
}

}  // namespace controls

LONG DialogUnitsToPelsX(LONG units) {
  return Scale(units, DialogFont().averageCharWidth, 4);
}

LONG DialogUnitsToPelsY(LONG units) {
  return Scale(units, DialogFont().height, 8);
}

HWND CreateDialogFromTemplate(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                              const DialogTemplate& tmpl, PVOID pCreateParams) {
  const DialogItemTemplate& f = tmpl.frame;
  // Made hidden and shown once its items are in place and it has heard WM_INITDLG.
  HWND frame =
      WinCreateWindow(hwndParent, ClassOf(f), f.text.c_str(), f.style & ~WS_VISIBLE,
                      DialogUnitsToPelsX(f.x), DialogUnitsToPelsY(f.y), DialogUnitsToPelsX(f.cx),
                      DialogUnitsToPelsY(f.cy), hwndOwner, HWND_TOP, f.id, nullptr, nullptr);
  if (!frame) {
    Trace("controls", "dialog %u: its frame of class %s cannot be made", f.id,
          ClassName(f).c_str());
    return NULLHANDLE;
  }
  if (!HasPresParam(f, PP_FONTNAMESIZE)) {
    WinSetPresParam(frame, PP_FONTNAMESIZE, sizeof kDialogFont, kDialogFont);
  }
  SetPresParams(frame, f);
  if (pfnDlgProc) WinSubclassWindow(frame, pfnDlgProc);
  for (const DialogItemTemplate& item : tmpl.items) {
    if (!CreateItem(frame, item)) {
      Trace("controls", "dialog %u: item %u of class %s cannot be made", f.id, item.id,
            ClassName(item).c_str());
      WinDestroyWindow(frame);
      return NULLHANDLE;
    }
  }
  HWND first = controls::NextTabStop(frame, NULLHANDLE, true);
  bool focusMoved = WinSendMsg(frame, WM_INITDLG, MPFROMHWND(first), MPFROMP(pCreateParams)) != 0;
  if (!WinIsWindow(NULLHANDLE, frame)) return NULLHANDLE;
  if (f.style & WS_VISIBLE) WinShowWindow(frame, TRUE);
  // Only a dialog of its own takes the focus; a page waits until the user goes to it.
  if (!focusMoved && first && hwndParent == HWND_DESKTOP) WinSetFocus(HWND_DESKTOP, first);
  return frame;
}

}  // namespace pmhost

using namespace pmhost;

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      RECTL paint;
      HPS hps = WinBeginPaint(hwndDlg, NULLHANDLE, &paint);
      WinFillRect(hps, &paint, CLR_PALEGRAY);
      WinEndPaint(hps);
      return 0;
    }
    case WM_CHAR:
      if (DialogKey(hwndDlg, controls::KeyFrom(mp1, mp2))) return TRUE;
      return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
    case WM_INITDLG:
    case WM_COMMAND:
    case WM_CONTROL:
      return 0;
    case WM_CLOSE:
      // A dialog of its own goes when closed; closing one never ends its thread's loop.
      if (WinQueryWindow(hwndDlg, QW_PARENT) == HWND_DESKTOP) WinDestroyWindow(hwndDlg);
      return 0;
    default:
      return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
  }
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSetWindowText(item, pszText) : FALSE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, char* pchBuffer) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) {
    if (pchBuffer != nullptr && cchBufferMax > 0) pchBuffer[0] = '\0';
    return 0;
  }
  return static_cast<ULONG>(WinQueryWindowText(item, cchBufferMax, pchBuffer));
}
