// What a USB-IO2 unit is on the wire: its IDs, the poll command and where
// the answer echoes the command.
// Stated apart from the program's unit_wire.h on purpose, so that it checks the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unitmodel {

constexpr std::uint16_t kVendorId = 0x1352;
constexpr std::uint16_t kProductId = 0x0120;
constexpr std::uint16_t kOtherProductId = 0x0121;
constexpr std::uint16_t kDeviceVersion = 0x0100;

// Bytes of an input or output report, without a report-ID byte.
constexpr std::size_t kPayloadSize = 64;
// Payload byte 0 of a poll command, repeated by its answer.
constexpr std::uint8_t kPollCommand = 0x20;
// The payload byte that an answer copies from its command.
constexpr std::size_t kEchoByte = kPayloadSize - 1;

}  // namespace unitmodel
