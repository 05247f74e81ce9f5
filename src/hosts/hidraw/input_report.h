// What the Linux host hands over of an input report. hidraw delivers each
// report at its own length; Windows' HID class hands every report over at
// the interface's full input report length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host.h"

namespace hidraw {

// Fits a report (byte 0 its report ID) into the reader's buffer of the full
// input report length: a shorter report is zero-padded to it, one too short
// to carry the echo byte can be no answer and is passed over, and one longer
// than the buffer is refused rather than cut.
standin::Transfer FitInputReport(const std::uint8_t* report, std::size_t length,
                                 std::uint8_t* buffer, std::uint32_t capacity);

}  // namespace hidraw
