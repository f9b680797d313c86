// Checked handles (see handle_kinds.h): a closed handle, or one of another kind, is refused
// instead of reaching a stranger's object.
// The caller keeps the table behind its own lock.
#pragma once

#include <cstdint>
#include <vector>

#include "handle_kinds.h"

namespace pmhost::kernel {

template <class Entry, HandleKind kKind>
class HandleTable {
 public:
  // 0 when every slot is taken.
  std::uint32_t Add(Entry entry) {
    std::size_t index = 0;
    while (index < slots_.size() && slots_[index].used) ++index;
    if (index == kMaxSlots) return 0;
    if (index == slots_.size()) slots_.emplace_back();
    Slot& slot = slots_[index];
    slot.generation = slot.generation % 0xFFF + 1;
    slot.used = true;
    slot.entry = std::move(entry);
    return PackHandle(kKind, slot.generation, static_cast<std::uint32_t>(index + 1));
  }

  // Null for a handle that is not in use.
  Entry* Find(std::uint32_t handle) {
    const std::uint32_t index = HandleIndex(handle) - 1;
    if (!IsHandleOfKind(handle, kKind) || index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    return slot.used && slot.generation == HandleGeneration(handle) ? &slot.entry : nullptr;
  }

  void Remove(std::uint32_t handle) {
    if (Entry* entry = Find(handle)) {
      *entry = Entry{};
      slots_[HandleIndex(handle) - 1].used = false;
    }
  }

  // The handle of the first entry in use that `matches`, or 0.
  template <class Predicate>
  std::uint32_t FindIf(Predicate matches) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].used && matches(slots_[i].entry)) {
        return PackHandle(kKind, slots_[i].generation, static_cast<std::uint32_t>(i + 1));
      }
    }
    return 0;
  }

 private:
  static constexpr std::size_t kMaxSlots = 0xFFFF;
  struct Slot {
    Entry entry{};
    std::uint32_t generation = 0;  // 12 bits, never 0 for a slot in use
    bool used = false;
  };
  std::vector<Slot> slots_;
};

}  // namespace pmhost::kernel
