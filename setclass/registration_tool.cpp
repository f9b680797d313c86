/*
 * Turns the command line into one action and carries it out through the platform functions handed
 * in. Registering makes the class known before it replaces the LaunchPad; undoing goes the other
 * way, replacement first and class last. No result is returned, so a failure shows only in the
 * printed text.
 */
#include "setclass/registration_tool.h"

#include "setclass/messages.h"

namespace setclass {
namespace {

constexpr const char* kPanelClass = "WPLumaris";
constexpr const char* kLaunchPadClass = "WPLaunchPad";

void RegisterAndReplace(const Platform& platform) {
  // Clears a registration left from an earlier run; whether there was one does not matter.
  platform.deregisterClass(kPanelClass);
  std::string path = platform.libraryPath();
  // The empty path is tested first, so registerClass is never called without a library.
  if (path.empty() || !platform.registerClass(kPanelClass, path.c_str())) {
    platform.print(kRegistrationFailed);
    return;
  }
  platform.print(kRegistrationDone);
  if (platform.replaceClass(kLaunchPadClass, kPanelClass, TRUE)) {
    platform.print(kReplacedLaunchPad);
    platform.print(kReboot);
    return;
  }
  platform.print(kReplacementFailed);
  // A class that replaces nothing would only linger in the shell: take it away again.
  platform.deregisterClass(kPanelClass);
  platform.print(kDeregistered);
}

void UndoAndDeregister(const Platform& platform) {
  // If this fails, the class stays registered, because it may still be standing in for the
  // LaunchPad.
  if (!platform.replaceClass(kLaunchPadClass, kPanelClass, FALSE)) {
    platform.print(kRecreationFailed);
    return;
  }
  platform.print(kReplacedLumaris);
  if (platform.deregisterClass(kPanelClass)) {
    platform.print(kDeregistrationDone);
    platform.print(kReboot);
  } else {
    platform.print(kDeregistrationFailed);
  }
}

}  // namespace

Action ParseAction(int argc, const char* const* argv) {
  // argc counts the program name, so 2 means one argument. A lone "-" passes here, and its
  // terminating zero then falls to the default case.
  if (argc != 2 || !argv[1] || argv[1][0] != '-') return Action::kUsage;
  switch (argv[1][1]) {
    case 'r':
    case 'R':
      return Action::kRegister;
    case 'd':
    case 'D':
      return Action::kDeregister;
    default:
      return Action::kUsage;
  }
}

void Run(Action action, const Platform& platform) {
  switch (action) {
    case Action::kRegister:
      RegisterAndReplace(platform);
      break;
    case Action::kDeregister:
      UndoAndDeregister(platform);
      break;
    case Action::kUsage:
      for (const char* piece : kUsage) platform.print(piece);
      break;
  }
}

}  // namespace setclass
