// WC_STATIC: texts and labels (SS_TEXT, aligned by DT_* bits), group boxes (SS_GROUPBOX: a
// frame with its title in the top edge), and, without a kind, a plain pale grey area that
// applications subclass to draw their own content.
#include "controls/control_kit.h"

namespace pmhost::controls {
namespace {

constexpr ULONG kKindMask = 0x001F;

void PaintGroupBox(HWND hwnd, HPS hps, SIZEL size) {
  std::string title = TextOf(hwnd);
  FontMeasures font;
  QueryFontMeasures(hps, &font);
  // The frame runs through the middle of the title's line, and the title interrupts it.
  LONG frameTop = size.cy - font.height / 2;
  OutlineBox(hps, {0, 0, size.cx, frameTop}, kRgbDarkGray);
  OutlineBox(hps, {1, 1, size.cx, frameTop - 1}, kRgbWhite);
  if (title.empty()) return;
  constexpr LONG kTitleInset = 6;
  SIZEL need = MeasureMnemonicText(hps, title);
  RECTL titleBox{kTitleInset, size.cy - font.height, kTitleInset + need.cx + 4, size.cy};
  WinFillRect(hps, &titleBox, CLR_PALEGRAY);
  DrawMnemonicText(hps, title, {titleBox.xLeft + 2, titleBox.yBottom, titleBox.xRight, size.cy},
                   DT_LEFT | DT_TOP, TextColor(hwnd));
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_QUERYDLGCODE) return DLGC_STATIC;
  if (msg == WM_MATCHMNEMONIC) return MatchesMnemonic(TextOf(hwnd), static_cast<ULONG>(mp1));
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  SIZEL size;
  HPS hps = BeginControlPaint(hwnd, &size);
  ULONG style = StyleOf(hwnd);
  if ((style & kKindMask) == SS_GROUPBOX) {
    PaintGroupBox(hwnd, hps, size);
  } else if ((style & kKindMask) == SS_TEXT) {
    DrawMnemonicText(hps, TextOf(hwnd), {0, 0, size.cx, size.cy}, style, TextColor(hwnd));
  }
  WinEndPaint(hps);
  return 0;
}

const ClassRegistrar registrar(WC_STATIC, StaticProc);

}  // namespace
}  // namespace pmhost::controls
