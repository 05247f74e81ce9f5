// How a unit's two port levels move on from their levels at the first
// exchange: the first rotates left by one bit, the second counts up.
#pragma once

#include <cstdint>

namespace unitmodel {

// The level of port 0 or 1 at exchange number n, counted from 0.
inline std::uint8_t PortLevel(const std::uint8_t (&start)[2], int port, std::uint32_t n) {
  if (port == 0) {
    const unsigned shift = n % 8;
    const unsigned base = start[0];
    return static_cast<std::uint8_t>((base << shift) | (base >> ((8 - shift) % 8)));
  }
  return static_cast<std::uint8_t>(start[1] + n);
}

}  // namespace unitmodel
