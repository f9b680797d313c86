// The help viewer: a decorated top-level window that shows one panel of a help document at a
// time, laid out to its width, with a Back button (and Backspace) that returns along the panels
// followed, a Contents button that lists every panel, links that a click follows, and scrolling
// by keys. Closing it destroys only the viewer. It runs on the thread that created it. Back and
// Contents are push-button controls, children of the viewer that send it their commands; the
// viewer's state sits behind its QWL_USER word and goes with the window.
#pragma once

#include <memory>
#include <string>

#include "help/help_file.h"
#include "help/helpmgr.h"
#include "help/testing_hooks.h"

namespace pmhost::help {

// The contents page's number in the viewer's history; no panel of a file has it.
inline constexpr std::uint16_t kContentsPage = 0;

struct ViewerSetup {
  std::shared_ptr<const HelpDocument> document;
  std::string title;
  bool showPanelIds = false;
};

// A hidden viewer window; null when it cannot be made.
HWND CreateHelpViewer(const ViewerSetup& setup);
// Shows the panel (or the contents page), remembering the page shown before for Back when
// `remember`; shows the window and brings it to the front. False for a panel the document lacks.
bool ShowHelpPage(HWND viewer, std::uint16_t page, bool remember);
// What the viewer shows; a null viewer when `viewer` is not one.
HelpViewerState QueryViewer(HWND viewer);
bool FindViewerLink(HWND viewer, std::uint16_t target, POINTL* where);

}  // namespace pmhost::help
