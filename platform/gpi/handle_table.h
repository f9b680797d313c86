// A table of checked handles (see handle_kinds.h): a handle of a destroyed object, or of another
// kind, never finds a live object. Objects
// are shared, so a call that looked one up keeps it alive while another thread destroys it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "handle_kinds.h"

namespace pmhost::gpi {

template <class Object>
class HandleTable {
 public:
  explicit HandleTable(HandleKind kind) : kind_(kind) {}

  // Returns 0 when the table is full.
  std::uint32_t Add(std::shared_ptr<Object> object) {
    std::lock_guard guard(mutex_);
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() > kHandleIndexMask) return 0;
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    slots_[index].object = std::move(object);
    return PackHandle(kind_, slots_[index].generation, index);
  }

  std::shared_ptr<Object> Find(std::uint32_t handle) const {
    std::lock_guard guard(mutex_);
    const Slot* slot = SlotOf(handle);
    return slot ? slot->object : nullptr;
  }

  // Removes the object and returns it, so the caller can finish it off outside the table lock.
  std::shared_ptr<Object> Remove(std::uint32_t handle) {
    std::lock_guard guard(mutex_);
    Slot* slot = const_cast<Slot*>(SlotOf(handle));
    if (!slot) return nullptr;
    std::shared_ptr<Object> object = std::move(slot->object);
    slot->object.reset();
    ++slot->generation;
    free_.push_back(HandleIndex(handle));
    return object;
  }

 private:
  struct Slot {
    std::shared_ptr<Object> object;
    std::uint32_t generation = 1;
  };

  const Slot* SlotOf(std::uint32_t handle) const {
    if (!IsHandleOfKind(handle, kind_)) return nullptr;
    std::uint32_t index = HandleIndex(handle);
    if (index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    if (!slot.object || HandleGeneration(handle) != (slot.generation & kHandleGenerationMask))
      return nullptr;
    return &slot;
  }

  const HandleKind kind_;
  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace pmhost::gpi
