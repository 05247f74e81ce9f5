// The report descriptor a unit declares.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol.h"

namespace unitmodel {

// A vendor-page application collection with 8-bit input and output fields
// of these many bytes and no report ID; a field without a size is left out.
// A unit has 64 and 64.
std::vector<std::uint8_t> UnitDescriptor(std::optional<std::uint16_t> inputBytes = kPayloadSize,
                                         std::optional<std::uint16_t> outputBytes = kPayloadSize);

}  // namespace unitmodel
