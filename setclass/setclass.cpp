// Registers the panel class with the shell and makes it replace the LaunchPad, or undoes both.
// It reports every outcome by its message alone and ends with status 0; only a user without a
// home folder for the registry stops it at once, with status 1.
#include <cstdio>
#include <string>

#include "kernel/doscalls.h"
#include "setclass/library_path.h"
#include "setclass/registration_tool.h"
#include "wps/wps.h"

int main(int argc, char** argv) {
  setclass::Platform platform{
      .registerClass = WinRegisterObjectClass,
      .replaceClass = WinReplaceObjectClass,
      .deregisterClass = WinDeregisterObjectClass,
      .libraryPath = setclass::CurrentLibraryPath,
      .print =
          [](const char* text) {
            std::fputs(text, stdout);
            std::fflush(stdout);
          },
  };
  const setclass::Action action = setclass::ParseAction(argc, argv);
  std::string error;
  if (action != setclass::Action::kUsage && !pmhost::SettleHomeDirectory(&error)) {
    std::fprintf(stderr, "setclass: %s\n", error.c_str());
    return 1;
  }
  setclass::Run(action, platform);
  return 0;
}
