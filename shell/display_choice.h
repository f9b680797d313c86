// Which display the shell runs on. PMSHELL_DISPLAY (wayland, x11 or headless) forces one, and
// a forced display that cannot start ends the shell. Otherwise the shell tries, in order, the
// Wayland compositor (when WAYLAND_DISPLAY is set; it is used only when it offers the layer
// shell that a panel needs), the X server (when DISPLAY is set; under a compositor without the
// layer shell this is Xwayland), and ends up headless.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pm/win.h"

namespace shell {

struct DisplayChoice {
  std::vector<pmhost::DisplayKind> tries;  // never empty
  bool forced = false;
};

// Null with *error naming the value when PMSHELL_DISPLAY names no display. Null environment
// values count as unset.
std::optional<DisplayChoice> ChooseDisplays(bool headlessOption, const char* forced,
                                            const char* waylandDisplay, const char* xDisplay,
                                            std::string* error);

// Starts the first display of the choice that starts. A forced display that cannot start is
// reported (false, *error says why); otherwise falling back to headless after a display failed
// is noted in *notice.
bool StartChosenDisplay(const DisplayChoice& choice, std::string* error, std::string* notice);

}  // namespace shell
