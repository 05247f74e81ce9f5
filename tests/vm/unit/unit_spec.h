// What an emulated unit, or another emulated HID device, is like.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vmunit {

constexpr std::uint16_t kUnitVendorId = 0x1352;
constexpr std::uint16_t kUnitProductId = 0x0120;
constexpr std::uint16_t kUnitProductIdAlt = 0x0121;

// A vendor-page application collection with 64 bytes of input and 64 of
// output and no report ID, as a unit declares.
std::vector<std::uint8_t> UnitDescriptor();

enum class Unplug {
  kNever,
  kInsteadOfAnswer,  // the exchange's read fails (EIO)
  kAfterAnswer,      // the next exchange's write fails (ENODEV)
};

// How the unit reaches the kernel's HID core: through /dev/uhid, or as a
// USB device, a configfs HID gadget on dummy_hcd's software controller,
// which usbhid drives with real interrupt transfers.
enum class Transport { kUhid, kUsbGadget };

struct UnitSpec {
  Transport transport = Transport::kUhid;
  std::uint16_t vendorId = kUnitVendorId;
  std::uint16_t productId = kUnitProductId;
  std::vector<std::uint8_t> descriptor = UnitDescriptor();
  // Report ID the answers carry in front; 0 sends them unnumbered.
  std::uint8_t inputReportId = 0;
  // Levels at the first exchange; then the first port rotates left by one
  // bit and the second counts up by one with every exchange.
  std::uint8_t ports[2] = {0x01, 0x00};
  // Reports with another echo byte sent before each answer.
  std::uint32_t staleReports = 0;
  // A report sent as it is, byte 0 its report ID, after those and before
  // each answer: another report that the descriptor declares.
  std::vector<std::uint8_t> reportBeforeAnswer;
  // Bytes of 0 after each answer's 64, beyond what the descriptor declares.
  std::size_t answerExcess = 0;
  // A gadget goes by being unbound from its controller.
  Unplug unplug = Unplug::kNever;
  std::uint32_t unplugAtExchange = 0;  // 1-based
  // From this exchange on (1-based) the unit stays plugged but answers
  // nothing at all; 0: it always answers.
  std::uint32_t silentFromExchange = 0;
  // How long the unit takes before it answers. Wine loses about one answer
  // in thousands that comes at once; a real unit takes a while too.
  std::chrono::microseconds answerDelay{0};
};

}  // namespace vmunit
