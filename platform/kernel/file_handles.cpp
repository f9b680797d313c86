#include "kernel/file_handles.h"

#include <mutex>

#include "kernel/handle_table.h"

namespace pmhost::kernel {

namespace {

std::mutex g_mutex;
HandleTable<OpenFile, HandleKind::kFile> g_files;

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
  const OpenFile* open = g_files.Find(handle.value);
  if (open == nullptr) return false;
  *file = *open;
  g_files.Remove(handle.value);
  return true;
}

}  // namespace pmhost::kernel
