// What the Linux host hands over of an input report. hidraw delivers each
// report at its own length; Windows' HID class hands every report over at
// the interface's full input report length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host.h"

namespace hidraw {

// A unit's answer carries its echo byte in report byte 64: a shorter report
// can be no answer.
constexpr std::size_t kShortestHandedReport = 65;

// Fits a report (byte 0 its report ID) into the reader's buffer of the full
// input report length: a shorter report is zero-padded to it, one that
// cannot be an answer is passed over, and one longer than the buffer is
// refused rather than cut.
standin::Transfer FitInputReport(const std::uint8_t* report, std::size_t length,
                                 std::uint8_t* buffer, std::uint32_t capacity);

}  // namespace hidraw
