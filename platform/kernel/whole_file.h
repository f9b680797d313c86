// Small files read and written whole with plain system calls. The platform keeps C++ streams out
// of the process: the first stream made sets up the library's locale machinery, which costs about
// half a megabyte of resident memory in a program that never needs it.
//
// Every file that the platform or the system reads whole comes through ReadWholeFile, which reads
// only regular files up to a limit that its caller gives: a FIFO put where a file belongs would
// hold the reader for ever, a device might never end, and a sparse file of terabytes would ask
// for all the memory there is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::kernel {

// The limit for the small text files of the platform's home and the simulated machine: a few
// dozen lines each, so a file of this size is not one of them.
inline constexpr std::size_t kTextFileLimit = std::size_t{1} << 20;

enum class WholeFileRead {
  kRead,
  kCannotOpen,  // errno says why
  kCannotRead,  // errno says why
  kRefused,     // not a regular file, or larger than the limit
};

// The file's bytes into `text`; on anything but kRead `text` is left empty. A refused file is
// described ("<path>: not a regular file; not read") in `*refusal` when the caller takes the
// message, else on standard error.
WholeFileRead ReadWholeFile(const std::string& path, std::string* text, std::size_t limit,
                            std::string* refusal = nullptr);

// Makes the folder and any missing folders above it, each one open to its owner alone.
void MakePrivateFolder(const std::string& path);

// Writes `text` beside `path` (as path + ".tmp") and renames it over `path`, so that a reader
// never meets half a file. The folder is made when it is not there yet (open to its owner alone)
// and the file is the owner's alone. A temporary file left by an earlier run is removed first,
// and the new one is made afresh, so that a link put in its place is never written through.
// False, with the temporary file removed and `path` untouched, when any step fails.
bool WriteFileReplacing(const std::string& path, std::string_view text);

// All of `text` to the descriptor, through interrupted and partial writes; false on an error.
bool WriteAll(int fd, std::string_view text);

}  // namespace pmhost::kernel

PMHOST_API_END
