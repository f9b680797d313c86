// WC_BUTTON: push buttons (WM_COMMAND to the owner) and check boxes (BS_AUTOCHECKBOX toggles
// itself; both kinds tell the owner BN_CLICKED). A click, or Space (and Enter on a push button)
// while the button has the focus, presses it; BM_SETCHECK sets the box without telling anyone.
#include "controls/control_kit.h"

namespace pmhost::controls {
namespace {

constexpr ULONG kKindMask = 0x000F;
constexpr LONG kCheckBoxSide = 10;

struct ButtonState {
  bool checked = false;
  bool focused = false;
};

bool IsPushButton(HWND hwnd) {
  return (StyleOf(hwnd) & kKindMask) == BS_PUSHBUTTON;
}

// The press of a button, from the mouse or the keyboard. Nothing of the button is touched after
// the owner has heard of it: the owner may destroy the button while it handles the news.
void Press(HWND hwnd, bool mouse) {
  if (!IsEnabled(hwnd)) return;
  if (IsPushButton(hwnd)) {
    // Posted, as the owner may destroy the button's whole dialog in answer.
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    auto id = static_cast<SHORT>(WinQueryWindowUShortId(hwnd));
    if (owner)
      WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, mouse));
    return;
  }
  if ((StyleOf(hwnd) & kKindMask) == BS_AUTOCHECKBOX) {
    StateOf<ButtonState>(hwnd).checked ^= true;
    WinInvalidateRect(hwnd, nullptr, FALSE);
  }
  NotifyOwner(hwnd, BN_CLICKED);
}

void PaintPushButton(HWND hwnd, HPS hps, SIZEL size, const ButtonState& state) {
  bool isDefault = StyleOf(hwnd) & BS_DEFAULT;
  OutlineBox(hps, {0, 0, size.cx, size.cy}, isDefault ? kRgbBlack : kRgbDarkGray);
  // Raised: light top and left, dark bottom and right.
  POINTL light[] = {{1, 1}, {1, size.cy - 2}, {size.cx - 2, size.cy - 2}};
  GpiSetColor(hps, kRgbWhite);
  GpiMove(hps, &light[0]);
  GpiPolyLine(hps, 2, &light[1]);
  RECTL text = DrawMnemonicText(hps, TextOf(hwnd), {2, 1, size.cx - 2, size.cy - 1},
                                DT_CENTER | DT_VCENTER, TextColor(hwnd));
  if (state.focused)
    OutlineBox(hps, {text.xLeft - 2, text.yBottom, text.xRight + 2, text.yTop}, kRgbBlack);
}

void PaintCheckBox(HWND hwnd, HPS hps, SIZEL size, const ButtonState& state) {
  LONG bottom = (size.cy - kCheckBoxSide) / 2;
  RECTL box{0, bottom, kCheckBoxSide, bottom + kCheckBoxSide};
  bool enabled = IsEnabled(hwnd);
  WinFillRect(hps, &box, enabled ? CLR_WHITE : CLR_PALEGRAY);
  OutlineBox(hps, box, enabled ? kRgbBlack : kRgbDarkGray);
  if (state.checked) {
    GpiSetColor(hps, enabled ? kRgbBlack : kRgbDarkGray);
    // A tick from the lower left of the box's middle up to its upper right.
    POINTL tick[] = {{2, bottom + 5}, {4, bottom + 2}, {7, bottom + 7}};
    for (LONG dy = 0; dy < 2; ++dy) {
      POINTL a{tick[0].x, tick[0].y + dy}, b{tick[1].x, tick[1].y + dy},
          c{tick[2].x, tick[2].y + dy};
      GpiMove(hps, &a);
      GpiLine(hps, &b);
      GpiLine(hps, &c);
    }
  }
  RECTL text = DrawMnemonicText(hps, TextOf(hwnd), {kCheckBoxSide + 5, 0, size.cx, size.cy},
                                DT_LEFT | DT_VCENTER, TextColor(hwnd));
  if (state.focused)
    OutlineBox(hps, {text.xLeft - 2, text.yBottom, text.xRight + 2, text.yTop}, kRgbBlack);
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      SIZEL size;
      HPS hps = BeginControlPaint(hwnd, &size);
      const ButtonState& state = StateOf<ButtonState>(hwnd);
      if (IsPushButton(hwnd)) {
        PaintPushButton(hwnd, hps, size, state);
      } else {
        PaintCheckBox(hwnd, hps, size, state);
      }
      WinEndPaint(hps);
      return 0;
    }
    case WM_BUTTON1DOWN:
      if (IsEnabled(hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
      return TRUE;
    // The second click of a quick pair comes as a double click; it is a press all the same.
    case WM_BUTTON1CLICK:
    case WM_BUTTON1DBLCLK:
      Press(hwnd, true);
      return TRUE;
    case WM_CHAR: {
      Key key = KeyFrom(mp1, mp2);
      bool presses = key.IsSpace() || (key.IsEnter() && IsPushButton(hwnd));
      if (presses && !key.Alt() && !key.Ctrl()) {
        if (!key.up) Press(hwnd, false);
        return TRUE;
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_SETFOCUS:
      StateOf<ButtonState>(hwnd).focused = mp2 != FALSE;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case BM_CLICK:
      Press(hwnd, false);
      return TRUE;
    case WM_QUERYDLGCODE:
      return DLGC_BUTTON | (IsPushButton(hwnd) ? DLGC_PUSHBUTTON : DLGC_CHECKBOX) |
             ((StyleOf(hwnd) & BS_DEFAULT) ? DLGC_DEFAULT : 0);
    case WM_MATCHMNEMONIC:
      return MatchesMnemonic(TextOf(hwnd), static_cast<ULONG>(mp1)) ? TRUE : FALSE;
    case BM_QUERYCHECK:
      return StateOf<ButtonState>(hwnd).checked ? 1 : 0;
    case BM_SETCHECK: {
      ButtonState& state = StateOf<ButtonState>(hwnd);
      bool was = state.checked;
      state.checked = mp1 != 0;
      if (was != state.checked) WinInvalidateRect(hwnd, nullptr, FALSE);
      return was ? 1 : 0;
    }
    case WM_DESTROY:
      DropState<ButtonState>(hwnd);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

const ClassRegistrar registrar(WC_BUTTON, ButtonProc);

}  // namespace
}  // namespace pmhost::controls
