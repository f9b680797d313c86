/*
 * Turns an option and environment values into an ordered list of displays, then walks that list
 * until one starts. ChooseDisplays starts nothing itself, so its result depends on its arguments
 * alone. StartChosenDisplay takes that result and stops at the first failure when the choice was
 * forced.
 */
#include "shell/display_choice.h"

namespace shell {
namespace {

// An empty value counts as unset too, so PMSHELL_DISPLAY= forces nothing.
bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

const char* NameOf(pmhost::DisplayKind kind) {
  switch (kind) {
    case pmhost::DisplayKind::kWayland:
      return "Wayland";
    case pmhost::DisplayKind::kX11:
      return "X";
    case pmhost::DisplayKind::kHeadless:
      break;
  }
  return "headless";
}

}  // namespace

std::optional<DisplayChoice> ChooseDisplays(bool headlessOption, const char* forced,
                                            const char* waylandDisplay, const char* xDisplay,
                                            std::string* error) {
  DisplayChoice choice;
  // The option is looked at before PMSHELL_DISPLAY, so with it even an unknown name there raises
  // no error.
  if (headlessOption) {
    choice.tries = {pmhost::DisplayKind::kHeadless};
    return choice;
  }
  if (IsSet(forced)) {
    const std::string name(forced);
    choice.forced = true;
    if (name == "wayland") {
      choice.tries = {pmhost::DisplayKind::kWayland};
    } else if (name == "x11") {
      choice.tries = {pmhost::DisplayKind::kX11};
    } else if (name == "headless") {
      choice.tries = {pmhost::DisplayKind::kHeadless};
    } else {
      *error = "PMSHELL_DISPLAY=" + name + " names no display (wayland, x11 or headless)";
      return std::nullopt;
    }
    return choice;
  }
  // With both set the list is Wayland, X11, headless; with neither it is headless alone.
  if (IsSet(waylandDisplay)) choice.tries.push_back(pmhost::DisplayKind::kWayland);
  if (IsSet(xDisplay)) choice.tries.push_back(pmhost::DisplayKind::kX11);
  choice.tries.push_back(pmhost::DisplayKind::kHeadless);
  return choice;
}

bool StartChosenDisplay(const DisplayChoice& choice, std::string* error, std::string* notice) {
  std::string lastFailure;
  for (pmhost::DisplayKind kind : choice.tries) {
    std::string why;
    if (pmhost::StartDisplay(kind, &why) == kind) {
      if (kind == pmhost::DisplayKind::kHeadless && !lastFailure.empty()) {
        *notice = lastFailure + "; running headless";
      }
      return true;
    }
    // Each failure replaces the one before: if Wayland and then X11 fail, the notice speaks of X11
    // only.
    lastFailure = std::string("no ") + NameOf(kind) + " display (" + why + ")";
    if (choice.forced) {
      *error = std::string("the ") + NameOf(kind) + " display asked for by PMSHELL_DISPLAY " +
               "cannot start: " + why;
      return false;
    }
  }
  return true;  // headless always starts
}

}  // namespace shell
