// A table of objects reached through checked handles (see handle_kinds.h), so a handle of a
// freed object never reaches the slot's next tenant, nor one of another kind any object. The
// caller keeps the table behind its own lock.
#pragma once

#include <cstdint>
#include <vector>

#include "handle_kinds.h"

namespace pmhost {

template <class T>
class HandleTable {
 public:
  explicit HandleTable(HandleKind kind) : kind_(kind) {}

  std::uint32_t Add(T* object) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      if (index > kHandleIndexMask) return 0;
      slots_.push_back({});
    }
    slots_[index].object = object;
    return Pack(index, slots_[index].generation);
  }

  T* Find(std::uint32_t handle) const {
    if (!IsHandleOfKind(handle, kind_)) return nullptr;
    std::uint32_t index = HandleIndex(handle);
    if (index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    if (slot.object == nullptr || Pack(index, slot.generation) != handle) return nullptr;
    return slot.object;
  }

  void Remove(std::uint32_t handle) {
    if (Find(handle) == nullptr) return;
    std::uint32_t index = HandleIndex(handle);
    slots_[index].object = nullptr;
    slots_[index].generation = (slots_[index].generation + 1) & kHandleGenerationMask;
    free_.push_back(index);
  }

  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& slot : slots_) {
      if (slot.object != nullptr) f(slot.object);
    }
  }

 private:
  struct Slot {
    T* object = nullptr;
    std::uint32_t generation = 0;
  };

  std::uint32_t Pack(std::uint32_t index, std::uint32_t generation) const {
    return PackHandle(kind_, generation, index);
  }

  HandleKind kind_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace pmhost
