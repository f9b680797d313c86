// The table of open files behind HFILE: an index, a generation number and a type tag, so that
// a closed or made-up handle is refused instead of reaching someone else's file.
#pragma once

#include "os2def.h"

namespace pmhost::kernel {

struct OpenFile {
  int fd = -1;
  bool written = false;
};

HFILE AddFile(OpenFile file);  // null when the table is full
// The file behind a handle; false for a handle that is not open.
bool LookUpFile(HFILE handle, OpenFile* file);
void MarkWritten(HFILE handle);
// Removes the handle and hands back its file.
bool RemoveFile(HFILE handle, OpenFile* file);

}  // namespace pmhost::kernel
