// What the command line asks of a run.
#pragma once

#include <cstdint>

namespace portpoll {

// Slots are the units' positions in discovery order, 0 to kMaxDevices - 1.
constexpr int kMaxDevices = 4;

struct RunSettings {
  std::int32_t selected[kMaxDevices] = {0, 0, 0, 0};
  std::int32_t highestSlot = 0;
  std::int32_t intervalMs = 0;
  std::int32_t cycles = 0;
};

}  // namespace portpoll
