/*
 * Keeps a presentation space's current colour and the mode that says how to read it. GpiSetColor
 * stores the number unchecked, and GpiCreateLogColorTable switches between colour indices and
 * direct RGB values. Drawing code combines the two only when it paints, so a mode change also
 * alters the meaning of a colour set earlier.
 */
#include "gpi/presentation_space.h"

ULONG GpiColorToRgb(LONG color) {
  switch (color) {
    case CLR_WHITE:
    case CLR_BACKGROUND:
      return 0xFFFFFF;
    case CLR_BLUE:
      return 0x0000FF;
    case CLR_RED:
      return 0xFF0000;
    case CLR_PINK:
      return 0xFF00FF;
    case CLR_GREEN:
      return 0x00FF00;
    case CLR_CYAN:
      return 0x00FFFF;
    case CLR_YELLOW:
      return 0xFFFF00;
    case CLR_DARKGRAY:
      return 0x808080;
    case CLR_DARKBLUE:
      return 0x000080;
    case CLR_DARKRED:
      return 0x800000;
    case CLR_DARKPINK:
      return 0x800080;
    case CLR_DARKGREEN:
      return 0x008000;
    case CLR_DARKCYAN:
      return 0x008080;
    case CLR_BROWN:
      return 0x808000;
    case CLR_PALEGRAY:
      return 0xCCCCCC;
    default:  // CLR_DEFAULT, CLR_BLACK, CLR_NEUTRAL and unknown indices
      return 0x000000;
  }
}

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG, LONG lCount,
                            const LONG*) {
  pmhost::gpi::SpaceScope scope(hps);
  // Only a reset without entries is accepted; the start index and the table are ignored. The
  // current colour stays as it was.
  if (!scope || !(flOptions & LCOL_RESET) || lCount != 0) return FALSE;
  if (lFormat != LCOLF_RGB && lFormat != LCOLF_DEFAULT) return FALSE;
  scope.ps().rgbColors = lFormat == LCOLF_RGB;
  return TRUE;
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
  pmhost::gpi::SpaceScope scope(hps);
  if (!scope) return FALSE;
  scope.ps().color = lColor;
  return TRUE;
}

LONG GpiQueryColor(HPS hps) {
  pmhost::gpi::SpaceScope scope(hps);
  if (!scope) return GPI_ALTERROR;
  return scope.ps().color;
}

BOOL GpiFillRectIndex(HPS hps, const RECTL* prcl, LONG lColor) {
  pmhost::gpi::SpaceScope scope(hps);
  if (!scope || !prcl) return FALSE;
  // Reads lColor as an index even in RGB mode, and leaves the space's current colour alone.
  scope.FillPels(*prcl, GpiColorToRgb(lColor));
  return TRUE;
}
