// The one table of checked handles (see handle_kinds.h): a handle of a removed entry never reaches
// its slot's next tenant, and a handle of another kind never reaches any entry. Adding, finding
// and removing cost the same however many entries there are.
//
// HandleTable takes no lock: its owner keeps it behind its own (the window manager's lock for
// windows and queues, the Help Manager's for its instances, the kernel's mutexes for files and
// modules). SharedHandleTable is for objects that calls on any thread look up without such a
// lock (the graphics' spaces, device contexts and bitmaps): each call takes the table's own
// lock, and a looked-up object stays alive while another thread removes it.
//
// Each owner keeps the handle values it always gave (HandleRules): which index and generation a
// slot starts with, and which freed slot is taken again first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "handle_kinds.h"

namespace pmhost {

struct HandleRules {
  // 1 keeps index 0 out of every handle.
  std::uint32_t firstIndex = 0;
  // A new slot's first generation; each removal moves its slot's generation on.
  std::uint32_t firstGeneration = 0;
  // Generations run 1..0xFFF instead of 0..0xFFF.
  bool skipGenerationZero = false;
  // The lowest freed slot is taken again first (as a process's file handles are), instead of the
  // one freed last.
  bool lowestFreeFirst = false;
};

// The rules of the Dos* calls' handles (files, modules).
inline constexpr HandleRules kDosHandleRules{1, 1, true, true};

template <class Entry>
class HandleTable {
 public:
  explicit HandleTable(HandleKind kind, HandleRules rules = {}) : kind_(kind), rules_(rules) {}

  // 0 when every slot is taken.
  std::uint32_t Add(Entry entry) {
    std::uint32_t slot;
    if (!free_.empty()) {
      if (rules_.lowestFreeFirst) std::pop_heap(free_.begin(), free_.end(), std::greater<>());
      slot = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() > kHandleIndexMask - rules_.firstIndex) return 0;
      slot = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({Entry{}, rules_.firstGeneration, false});
    }
    slots_[slot].entry = std::move(entry);
    slots_[slot].used = true;
    return HandleOf(slot);
  }

  // Null for a handle that is not in use.
  Entry* Find(std::uint32_t handle) {
    Slot* slot = SlotOf(handle);
    return slot != nullptr ? &slot->entry : nullptr;
  }
  const Entry* Find(std::uint32_t handle) const {
    return const_cast<HandleTable*>(this)->Find(handle);
  }

  // A copy of the entry, or an empty one (a null pointer) for a handle that is not in use.
  Entry Get(std::uint32_t handle) const {
    const Entry* entry = Find(handle);
    return entry != nullptr ? *entry : Entry{};
  }

  // False for a handle that is not in use. The entry is moved to *removed when given, so that
  // its owner can finish it off outside the lock that keeps the table.
  bool Remove(std::uint32_t handle, Entry* removed = nullptr) {
    Slot* slot = SlotOf(handle);
    if (slot == nullptr) return false;
    if (removed != nullptr) *removed = std::move(slot->entry);
    slot->entry = Entry{};
    slot->used = false;
    slot->generation = rules_.skipGenerationZero ? slot->generation % kHandleGenerationMask + 1
                                                 : (slot->generation + 1) & kHandleGenerationMask;
    free_.push_back(static_cast<std::uint32_t>(slot - slots_.data()));
    if (rules_.lowestFreeFirst) std::push_heap(free_.begin(), free_.end(), std::greater<>());
    return true;
  }

  // Calls `f` with each entry in use, in slot order.
  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& slot : slots_) {
      if (slot.used) f(slot.entry);
    }
  }

  // The handle of the first entry in use (in slot order) that `matches`, or 0.
  template <class Predicate>
  std::uint32_t FindIf(Predicate matches) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].used && matches(slots_[i].entry)) {
        return HandleOf(static_cast<std::uint32_t>(i));
      }
    }
    return 0;
  }

 private:
  struct Slot {
    Entry entry;
    std::uint32_t generation;
    bool used;
  };

  std::uint32_t HandleOf(std::uint32_t slot) const {
    return PackHandle(kind_, slots_[slot].generation, slot + rules_.firstIndex);
  }

  Slot* SlotOf(std::uint32_t handle) {
    const std::uint32_t index = HandleIndex(handle);
    if (!IsHandleOfKind(handle, kind_) || index < rules_.firstIndex) return nullptr;
    const std::uint32_t slot = index - rules_.firstIndex;
    if (slot >= slots_.size() || !slots_[slot].used) return nullptr;
    return HandleGeneration(handle) == slots_[slot].generation ? &slots_[slot] : nullptr;
  }

  const HandleKind kind_;
  const HandleRules rules_;
  std::vector<Slot> slots_;
  // Freed slots: a stack, or a min-heap under lowestFreeFirst.
  std::vector<std::uint32_t> free_;
};

template <class Object>
class SharedHandleTable {
 public:
  explicit SharedHandleTable(HandleKind kind, HandleRules rules = {}) : table_(kind, rules) {}

  // 0 when the table is full.
  std::uint32_t Add(std::shared_ptr<Object> object) {
    std::lock_guard guard(mutex_);
    return table_.Add(std::move(object));
  }

  std::shared_ptr<Object> Find(std::uint32_t handle) const {
    std::lock_guard guard(mutex_);
    return table_.Get(handle);
  }

  // Removes the object and returns it (null for a handle not in use), so that the caller
  // finishes it off outside the table's lock.
  std::shared_ptr<Object> Remove(std::uint32_t handle) {
    std::shared_ptr<Object> object;
    std::lock_guard guard(mutex_);
    table_.Remove(handle, &object);
    return object;
  }

 private:
  mutable std::mutex mutex_;
  HandleTable<std::shared_ptr<Object>> table_;
};

}  // namespace pmhost
