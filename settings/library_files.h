// The class library's registered path and the files that it keeps beside itself, worked out once
// into one record that the settings, the mail animation and the help read. The files lie in the
// library's own folder, written as it was registered: only the file's name is lower-cased and
// given its extension, so that a folder of the same name in another case (which someone else may
// have made, next to a library in a shared folder) is never taken for the library's.
//
// State: `CompanionFiles`, the loaded library's record. SetClassFilePath writes it, on the shell
// thread at the first attach (panel/lifecycle.cpp) before the update and animation threads start,
// so that their start publishes it to them; nothing writes it after that, and every folder reads
// it without a lock. Tests set it the same way, with the threads paused or not yet started.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct LibraryFiles {
  // `ClassFilePath`: the library's path as the class manager reports it, kept as given
  // ("C:\Tools\Lumaris\WPLUMARS.DLL"). The one place that holds it.
  std::string classFilePath;
  std::string folder;     // "C:\Tools\Lumaris"; empty for a path without a folder
  std::string settings;   // "C:\Tools\Lumaris\wplumars.cfg"
  std::string animation;  // "C:\Tools\Lumaris\wplumars.flm"
  std::string help;       // "C:\Tools\Lumaris\wplumars.hlp"
};

// The longest registered path kept, and room for any path that the platform reports. A longer
// one is not kept at all: a shortened path would name some other file.
inline constexpr std::size_t CLASS_FILE_PATH_SIZE = 4096;

// The record of the library at `classFilePath` (an OS/2 path, for example
// "C:\Tools\Lumaris\WPLUMARS.DLL"): all empty for a path of CLASS_FILE_PATH_SIZE characters or
// more; only the path itself for a name shorter than its extension.
LibraryFiles LibraryFilesOf(std::string_view classFilePath);

// Keeps the record of the library registered at `classFilePath` as CompanionFiles.
void SetClassFilePath(std::string_view classFilePath);

// The loaded library's record; empty until SetClassFilePath.
extern const LibraryFiles& CompanionFiles;
