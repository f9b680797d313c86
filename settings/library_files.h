// The files that the class library keeps beside itself, worked out once from its registered path
// into one record that the settings, the mail animation and the help read. They lie in the
// library's own folder, written as it was registered: only the file's name is lower-cased and
// given its extension, so that a folder of the same name in another case (which someone else may
// have made, next to a library in a shared folder) is never taken for the library's.
#pragma once

#include <string>
#include <string_view>

struct LibraryFiles {
  std::string folder;     // "C:\Tools\Lumaris"; empty for a path without a folder
  std::string settings;   // "C:\Tools\Lumaris\wplumars.cfg"
  std::string animation;  // "C:\Tools\Lumaris\wplumars.flm"
};

// The files beside the library at `libraryPath` (an OS/2 path, for example
// "C:\Tools\Lumaris\WPLUMARS.DLL"); all empty for an empty path or a name shorter than its
// extension.
LibraryFiles LibraryFilesOf(std::string_view libraryPath);

// The files of the loaded library: worked out by LoadSettings from ClassFilePath on the shell
// thread at the first attach, before the update thread starts; read-only after that.
extern LibraryFiles CompanionFiles;
