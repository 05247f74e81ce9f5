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
  // Null when every slot is taken.
  HANDLE Add(Kind kind, std::unique_ptr<Object> object);
  // The object of a handle of this kind that is open; null for any other.
  Object* Find(HANDLE handle, Kind kind) const {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const std::size_t index = ((value >> kIndexShift) & kIndexMask) - 1;
    if (index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    return slot.handle == value && slot.kind == kind ? slot.object.get() : nullptr;
  }
  // Whether a handle of this kind was open.
  bool Remove(HANDLE handle, Kind kind);
  std::size_t Count(Kind kind) const;

 private:
  static constexpr unsigned kIndexShift = 2;
  static constexpr std::uintptr_t kIndexMask = 0x3FFF;
  static constexpr unsigned kGenerationShift = 16;
  static constexpr std::uint32_t kGenerationMask = 0xFFFF;

  struct Slot {
    // Of a free slot, the handle it gave out last; 0 before the first.
    std::uint32_t handle = 0;
    Kind kind = Kind::kFree;
    std::unique_ptr<Object> object;
  };
  std::vector<Slot> slots_;
  std::vector<std::size_t> free_;
};

}  // namespace standin
