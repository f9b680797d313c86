/*
 * Keeps open files behind one mutex: each call locks it for a single table operation, and a lookup
 * copies the entry out, because a pointer into the table could dangle once the lock is released.
 */
#include "kernel/file_handles.h"

#include <mutex>

#include "handle_table.h"

namespace pmhost::kernel {

namespace {

std::mutex g_mutex;
HandleTable<OpenFile> g_files{HandleKind::kFile, kDosHandleRules};

}  // namespace

HFILE AddFile(OpenFile file) {
  std::lock_guard lock(g_mutex);
  return HFILE{g_files.Add(file)};
}

bool LookUpFile(HFILE handle, OpenFile* file) {
  std::lock_guard lock(g_mutex);
  const OpenFile* open = g_files.Find(handle.value);
  if (open == nullptr) return false;
  *file = *open;
  return true;
}

void MarkWritten(HFILE handle) {
  std::lock_guard lock(g_mutex);
  if (OpenFile* open = g_files.Find(handle.value)) open->written = true;
}

bool RemoveFile(HFILE handle, OpenFile* file) {
  std::lock_guard lock(g_mutex);
  return g_files.Remove(handle.value, file);
}

}  // namespace pmhost::kernel
