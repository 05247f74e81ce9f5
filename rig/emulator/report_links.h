// The two ways an emulated device's reports travel.
#pragma once

#include <memory>

#include "emulated_unit.h"

namespace rig::emulator {

// /dev/uhid: output reports come with their report-ID byte in front.
std::unique_ptr<ReportLink> MakeUhidLink();
// A configfs HID gadget on dummy_hcd: /dev/hidgN hands over output reports
// as their 64 payload bytes, without a report-ID byte.
std::unique_ptr<ReportLink> MakeGadgetLink();

}  // namespace rig::emulator
