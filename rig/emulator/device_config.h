// What an emulated unit, or another emulated HID device, is like: the unit
// model's settings, and how the device reaches the kernel.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "unit_config.h"
#include "unit_descriptor.h"

namespace rig::emulator {

// How the unit reaches the kernel's HID core: through /dev/uhid, or as a
// USB device, a configfs HID gadget on dummy_hcd's software controller,
// which usbhid drives with real interrupt transfers.
enum class Transport { kUhid, kUsbGadget };

// Of the model's faults, the emulator makes kGone (from the second exchange
// on: the unit goes right after the answer before it), kGoneUnanswered and
// kSilent; a gadget goes by being unbound from its controller.
struct DeviceConfig : unitmodel::UnitConfig {
  Transport transport = Transport::kUhid;
  // Another descriptor makes a device that is no unit.
  std::vector<std::uint8_t> descriptor = unitmodel::UnitDescriptor();
  // How long the unit takes before it answers. Wine loses about one answer
  // in thousands that comes at once; a real unit takes a while too.
  std::chrono::microseconds answerDelay{0};
  // A report sent as it is, byte 0 its report ID, after the stale reports
  // and before each answer: another report that the descriptor declares.
  std::vector<std::uint8_t> reportBeforeAnswer;
  // Bytes of 0 after each answer's 64, beyond what the descriptor declares.
  std::size_t answerExcess = 0;
};

}  // namespace rig::emulator
