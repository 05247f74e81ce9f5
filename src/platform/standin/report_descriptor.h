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
  // Whether input reports carry a report ID, so that the device sends that
  // byte in front of them.
  bool inputNumbered = false;
};

// Fills the longest report of each type in bytes, the report-ID byte
// included, 0 for a type the descriptor has no main items of. With several
// top-level collections, the longest of any of them. False for a descriptor
// that the Linux HID core would reject.
bool ParseReportDescriptor(const std::uint8_t* data, std::size_t size, ReportLengths& lengths);

}  // namespace standin
