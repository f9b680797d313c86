// Registers the panel class with the shell and makes it replace the LaunchPad, or undoes both.
// It reports every outcome by its message alone and always ends with status 0.
#include <cstdio>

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
  setclass::Run(setclass::ParseAction(argc, argv), platform);
  return 0;
}
