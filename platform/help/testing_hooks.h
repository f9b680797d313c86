// What tests and benchmarks ask of the Help Manager beyond its calls: what a help instance's
// viewer shows and where its links are, so that they can click and check without reading pels.
// Not platform calls: only tests and benchmarks include this header; the Help Manager
// implements it.
#pragma once

#include <string>

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

struct HelpViewerState {
  HWND viewer;          // null when the instance shows nothing
  USHORT panel = 0;     // the panel shown; 0 for the contents
  std::string heading;  // as drawn
  LONG scroll = 0;      // pels scrolled down from the top
  LONG pageHeight = 0;  // of the laid-out page
  RECTL backButton;     // the push buttons, in viewer pels
  RECTL contentsButton;
};

// What the instance's viewer shows now.
HelpViewerState QueryHelpViewer(HWND hwndHelpInstance);
// A point inside the first link to `target` that the viewer shows, in viewer pels; false when
// no such link is visible or `viewer` is not a help viewer.
bool FindHelpLink(HWND viewer, USHORT target, POINTL* where);

}  // namespace pmhost

PMHOST_API_END
