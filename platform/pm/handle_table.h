// A table of objects reached through checked handles: a handle packs a type tag, a generation
// number and a slot index, so a handle of a freed object never reaches the slot's next tenant.
#pragma once

#include <cstdint>
#include <vector>

namespace pmhost {

template <class T>
class HandleTable {
 public:
  // `tag` is 1..15 and keeps handles of different kinds apart; it also keeps every handle above
  // the small special values (HWND_DESKTOP and friends).
  explicit HandleTable(std::uint32_t tag) : tag_(tag) {}

  std::uint32_t Add(T* object) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      if (index > kIndexMask) return 0;
      slots_.push_back({});
    }
    slots_[index].object = object;
    return Pack(index, slots_[index].generation);
  }

  T* Find(std::uint32_t handle) const {
    if ((handle >> kTagShift) != tag_) return nullptr;
    std::uint32_t index = handle & kIndexMask;
    if (index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    if (slot.object == nullptr || Pack(index, slot.generation) != handle) return nullptr;
    return slot.object;
  }

  void Remove(std::uint32_t handle) {
    if (Find(handle) == nullptr) return;
    std::uint32_t index = handle & kIndexMask;
    slots_[index].object = nullptr;
    slots_[index].generation = (slots_[index].generation + 1) & kGenerationMask;
    free_.push_back(index);
  }

  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& slot : slots_) {
      if (slot.object != nullptr) f(slot.object);
    }
  }

 private:
  static constexpr std::uint32_t kTagShift = 28;
  static constexpr std::uint32_t kGenerationShift = 16;
  static constexpr std::uint32_t kGenerationMask = 0xFFF;
  static constexpr std::uint32_t kIndexMask = 0xFFFF;

  struct Slot {
    T* object = nullptr;
    std::uint32_t generation = 0;
  };

  std::uint32_t Pack(std::uint32_t index, std::uint32_t generation) const {
    return (tag_ << kTagShift) | (generation << kGenerationShift) | index;
  }

  std::uint32_t tag_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace pmhost
