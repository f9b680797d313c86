#include "kernel/file_handles.h"

#include <mutex>
#include <vector>

namespace pmhost::kernel {

namespace {

constexpr std::uint32_t kFileTag = 0x1;
constexpr std::uint32_t kMaxFiles = 0xFFFF;

struct Slot {
  OpenFile file;
  std::uint32_t generation = 0;  // 12 bits, never 0 for a handle in use
  bool used = false;
};

std::mutex g_mutex;
std::vector<Slot> g_slots;

// Called with g_mutex held.
Slot* SlotOf(HFILE handle) {
  const std::uint32_t index = (handle.value & 0xFFFF) - 1;
  if ((handle.value >> 28) != kFileTag || index >= g_slots.size()) return nullptr;
  Slot& slot = g_slots[index];
  if (!slot.used || slot.generation != ((handle.value >> 16) & 0xFFF)) return nullptr;
  return &slot;
}

}  // namespace

HFILE AddFile(OpenFile file) {
  std::lock_guard lock(g_mutex);
  std::size_t index = 0;
  while (index < g_slots.size() && g_slots[index].used) ++index;
  if (index == kMaxFiles) return NULLHANDLE;
  if (index == g_slots.size()) g_slots.emplace_back();
  Slot& slot = g_slots[index];
  slot.generation = slot.generation % 0xFFF + 1;
  slot.used = true;
  slot.file = file;
  return HFILE{(kFileTag << 28) | (slot.generation << 16) | static_cast<std::uint32_t>(index + 1)};
}

bool LookUpFile(HFILE handle, OpenFile* file) {
  std::lock_guard lock(g_mutex);
  Slot* slot = SlotOf(handle);
  if (slot == nullptr) return false;
  *file = slot->file;
  return true;
}

void MarkWritten(HFILE handle) {
  std::lock_guard lock(g_mutex);
  if (Slot* slot = SlotOf(handle)) slot->file.written = true;
}

bool RemoveFile(HFILE handle, OpenFile* file) {
  std::lock_guard lock(g_mutex);
  Slot* slot = SlotOf(handle);
  if (slot == nullptr) return false;
  *file = slot->file;
  slot->used = false;
  slot->file = {};
  return true;
}

}  // namespace pmhost::kernel
