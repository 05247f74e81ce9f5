// The stand-in's objects behind their handles. A handle is its slot's
// number with the slot's generation, so that it leads to its object without
// a search, and a closed handle is told apart from the one that took its
// slot after it: the slot keeps the handle it gave out last.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "standin_windef.h"

namespace standin {

enum class Kind : std::uint8_t { kFree, kDevice, kEvent, kSet };

struct Object {
  virtual ~Object() = default;
};

class HandleTable {
 public:
  // Its one allocation, at start: failing, it ends the program there.
  HandleTable() noexcept : slots_(kSlots) {}

  // Null when every slot is taken.
  HANDLE Add(Kind kind, std::unique_ptr<Object> object);
  // The object of a handle of this kind that is open; null for any other.
  // Every number the mask lets through has a slot, so none is checked
  // against the table's size; slot 0 gives out no handle.
  Object* Find(HANDLE handle, Kind kind) const {
    const Slot& slot = slots_[SlotOf(handle)];
    return slot.handle == reinterpret_cast<std::uintptr_t>(handle) && slot.kind == kind
               ? slot.object.get()
               : nullptr;
  }
  // Whether a handle of this kind was open.
  bool Remove(HANDLE handle, Kind kind);
  std::size_t Count(Kind kind) const;

 private:
  static constexpr unsigned kIndexShift = 2;
  // Far more than a run holds open at once: a few units, their events and
  // one interface at a time during discovery.
  static constexpr std::size_t kSlots = 4096;
  static constexpr std::uintptr_t kIndexMask = kSlots - 1;
  static constexpr unsigned kGenerationShift = 16;
  static constexpr std::uint32_t kGenerationMask = 0xFFFF;

  static std::size_t SlotOf(HANDLE handle) {
    return (reinterpret_cast<std::uintptr_t>(handle) >> kIndexShift) & kIndexMask;
  }

  struct Slot {
    // Of a free slot, the handle it gave out last; 0 before the first.
    std::uint32_t handle = 0;
    Kind kind = Kind::kFree;
    std::unique_ptr<Object> object;
  };
  std::vector<Slot> slots_;
  // Slots given out at least once, slot 0 among them.
  std::size_t used_ = 1;
  std::vector<std::size_t> free_;
};

}  // namespace standin
