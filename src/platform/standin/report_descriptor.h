// Report lengths from a HID report descriptor, computed as the Windows HID
// class does for HidP_GetCaps. The descriptor comes from the device, so any
// byte sequence must be met safely.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin {

struct ReportLengths {
  std::uint16_t input = 0;
  std::uint16_t output = 0;
  std::uint16_t feature = 0;
};

// Fills the longest report of each type in bytes, the report-ID byte
// included, 0 for a type the descriptor has no main items of. False for a
// descriptor that the Linux HID core would reject.
bool ParseReportDescriptor(const std::uint8_t* data, std::size_t size,
                           ReportLengths& lengths);

}  // namespace standin
