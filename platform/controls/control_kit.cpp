/*
 * Gives the control window procedures their common ground: reading a window's style and text,
 * telling its owner, decoding keys, and painting. A paint starts with BeginControlPaint, which
 * switches the presentation space to RGB colours that the drawing helpers rely on, and the caller
 * ends it with WinEndPaint. Measuring, drawing and matching a label all go through ParseMnemonic,
 * so they agree on what is shown and underlined. Boxes have their origin at the lower left and
 * exclude their right and top edges. Nothing is kept between calls.
 */
#include "controls/control_kit.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "kernel/utf8.h"

namespace pmhost::controls {

ULONG StyleOf(HWND hwnd) {
  return WinQueryWindowULong(hwnd, QWL_STYLE);
}

std::string TextOf(HWND hwnd) {
  std::string text(1024, '\0');
  LONG length = WinQueryWindowText(hwnd, static_cast<LONG>(text.size()), text.data());
  // A result that fills the buffer may have been cut off, so the buffer doubles and the text is
  // read again: 1023 characters in 1024 bytes lead to a second try with 2048.
  while (length == static_cast<LONG>(text.size()) - 1) {
    text.assign(text.size() * 2, '\0');
    length = WinQueryWindowText(hwnd, static_cast<LONG>(text.size()), text.data());
  }
  text.resize(length);
  return text;
}

// Sent, not posted, so the owner has finished handling it on return and may have destroyed the
// control. An `mp2` of 0 is replaced by the control's handle.
MRESULT NotifyOwner(HWND hwnd, USHORT code, MPARAM mp2) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) return 0;
  auto id = static_cast<SHORT>(WinQueryWindowUShortId(hwnd));
  return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, static_cast<SHORT>(code)),
                    mp2 != 0 ? mp2 : MPFROMHWND(hwnd));
}

Key KeyFrom(MPARAM mp1, MPARAM mp2) {
  Key key;
  key.flags = static_cast<USHORT>(SHORT1FROMMP(mp1));
  key.utf8 = CHARFROMMP(mp2);
  key.vk = VKFROMMP(mp2);
  key.up = key.flags & KC_KEYUP;
  return key;
}

// "Save ~as" gives "Save as" with the underline at byte 5. Only the first tilde followed by
// something sets the underline; the others, a trailing one included, are just dropped, so a label
// cannot show a tilde.
MnemonicText ParseMnemonic(std::string_view text) {
  MnemonicText out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '~' && at + 1 < text.size()) {
      if (out.underline == std::string::npos) out.underline = out.shown.size();
      continue;
    }
    if (text[at] != '~') out.shown += text[at];
  }
  return out;
}

bool MatchesMnemonic(std::string_view text, ULONG utf8) {
  MnemonicText parsed = ParseMnemonic(text);
  if (parsed.underline == std::string::npos || utf8 == 0) return false;
  const ULONG packed = utf8::PackCharacter(parsed.shown, parsed.underline);
  // Case is ignored for ASCII only; other characters must match exactly. The bound also keeps
  // std::tolower within the range it accepts.
  auto fold = [](ULONG c) { return c < 0x80 ? static_cast<ULONG>(std::tolower(int(c))) : c; };
  return fold(packed) == fold(utf8);
}

HPS BeginControlPaint(HWND hwnd, SIZEL* size, LONG background) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  *size = {swp.cx, swp.cy};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  RECTL all{0, 0, swp.cx, swp.cy};
  WinFillRect(hps, &all, background);
  return hps;
}

bool IsEnabled(HWND hwnd) {
  return WinIsWindowEnabled(hwnd) != FALSE;
}

LONG TextColor(HWND hwnd) {
  if (!IsEnabled(hwnd)) return kRgbDarkGray;
  BYTE rgb[4] = {};
  if (WinQueryPresParam(hwnd, PP_FOREGROUNDCOLOR, sizeof rgb, rgb) == sizeof rgb) {
    ULONG value;
    std::memcpy(&value, rgb, sizeof value);
    // The mask drops the fourth byte, leaving the plain RGB value that GpiSetColor expects here.
    return static_cast<LONG>(value & 0xFFFFFF);
  }
  return kRgbBlack;
}

void OutlineBox(HPS hps, const RECTL& box, LONG rgb) {
  if (box.xRight - box.xLeft < 1 || box.yTop - box.yBottom < 1) return;
  GpiSetColor(hps, rgb);
  // The last pels inside the box are one less than its right and top: a box from 0 to 10 is drawn
  // on 0 and 9. The line ends at the lower left corner where it began, closing the outline.
  POINTL corners[] = {{box.xRight - 1, box.yBottom},
                      {box.xRight - 1, box.yTop - 1},
                      {box.xLeft, box.yTop - 1},
                      {box.xLeft, box.yBottom}};
  GpiMove(hps, &corners[3]);
  GpiPolyLine(hps, 4, corners);
}

SIZEL MeasureMnemonicText(HPS hps, std::string_view text) {
  MnemonicText parsed = ParseMnemonic(text);
  std::vector<LONG> xs;
  FontMeasures font;
  // The positions are indexed by byte offset in the shown text, and the last one is its whole
  // width.
  if (!QueryUtf8Positions(hps, parsed.shown, &xs) || !QueryFontMeasures(hps, &font)) return {};
  return {xs.back(), font.height};
}

// Right wins over centre and bottom over vertical centre when both flags are set. A width of 40
// centred in a box from 0 to 100 starts at 30. Text too large for the box is not cut here. Returns
// the text's own rectangle, for a focus frame, or an empty one when the font cannot be measured.
RECTL DrawMnemonicText(HPS hps, std::string_view text, const RECTL& box, ULONG dtFlags, LONG rgb) {
  MnemonicText parsed = ParseMnemonic(text);
  std::vector<LONG> xs;
  FontMeasures font;
  if (!QueryUtf8Positions(hps, parsed.shown, &xs) || !QueryFontMeasures(hps, &font)) return {};
  LONG width = xs.back();
  LONG x = box.xLeft;
  if (dtFlags & DT_RIGHT) {
    x = box.xRight - width;
  } else if (dtFlags & DT_CENTER) {
    x = box.xLeft + (box.xRight - box.xLeft - width) / 2;
  }
  LONG bottom = box.yTop - font.height;  // DT_TOP
  if (dtFlags & DT_BOTTOM) {
    bottom = box.yBottom;
  } else if (dtFlags & DT_VCENTER) {
    bottom = box.yBottom + (box.yTop - box.yBottom - font.height) / 2;
  }
  GpiSetColor(hps, rgb);
  // Characters are placed by their baseline, which lies the font's descent above the bottom of the
  // text.
  CharStringAtUtf8(hps, {x, bottom + font.descent}, parsed.shown);
  if (parsed.underline != std::string::npos) {
    std::size_t end = utf8::NextBoundary(parsed.shown, parsed.underline);
    POINTL from{x + xs[parsed.underline], bottom + font.descent - 1};
    // Stops one pel before the next character: positions 12 and 20 give a line from 12 to 19.
    POINTL to{x + xs[end] - 1, from.y};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
  }
  return {x, bottom, x + width, bottom + font.height};
}

}  // namespace pmhost::controls
