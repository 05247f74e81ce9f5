#include "handle_table.h"

#include <algorithm>

namespace standin {

HANDLE HandleTable::Add(Kind kind, std::unique_ptr<Object> object) {
  std::size_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    // Slot numbers start at 1, so that no handle is null.
    if (used_ == kSlots) return nullptr;
    index = used_++;
  }
  Slot& slot = slots_[index];
  // A slot used before gives out its next generation.
  const std::uint32_t generation =
      slot.handle == 0 ? 0 : ((slot.handle >> kGenerationShift) + 1) & kGenerationMask;
  slot.handle = (generation << kGenerationShift) | static_cast<std::uint32_t>(index << kIndexShift);
  slot.kind = kind;
  slot.object = std::move(object);
  return reinterpret_cast<HANDLE>(std::uintptr_t{slot.handle});
}

bool HandleTable::Remove(HANDLE handle, Kind kind) {
  if (!Find(handle, kind)) return false;
  const std::size_t index = SlotOf(handle);
  Slot& slot = slots_[index];
  // Out of the table before it goes, in case its destructor looks.
  const std::unique_ptr<Object> gone = std::move(slot.object);
  slot.kind = Kind::kFree;
  free_.push_back(index);
  return true;
}

std::size_t HandleTable::Count(Kind kind) const {
  return static_cast<std::size_t>(std::count_if(
      slots_.begin(), slots_.end(), [kind](const Slot& slot) { return slot.kind == kind; }));
}

}  // namespace standin
