// Small files read and written whole with plain system calls. The platform keeps C++ streams out
// of the process: the first stream made sets up the library's locale machinery, which costs about
// half a megabyte of resident memory in a program that never needs it.
#pragma once

#include <string>
#include <string_view>

namespace pmhost::kernel {

enum class WholeFileRead { kRead, kCannotOpen, kCannotRead };

// The file's bytes into `text`. On failure errno says why and `text` is left empty.
WholeFileRead ReadWholeFile(const std::string& path, std::string* text);

// Writes `text` beside `path` (as path + ".tmp") and renames it over `path`, so that a reader
// never meets half a file; the folder is made when it is not there yet. False, with the
// temporary file removed and `path` untouched, when any step fails.
bool WriteFileReplacing(const std::string& path, std::string_view text);

// All of `text` to the descriptor, through interrupted and partial writes; false on an error.
bool WriteAll(int fd, std::string_view text);

}  // namespace pmhost::kernel
