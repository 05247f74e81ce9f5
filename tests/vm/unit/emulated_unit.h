// USB-IO2 units and other HID devices emulated over /dev/uhid, for programs
// that run inside the test VM. The kernel sees a USB HID device, gives it a
// hidraw node, and hands its output reports to a thread of ours, which
// answers the poll command as a unit would.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "port_levels.h"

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

struct UnitSpec {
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
  Unplug unplug = Unplug::kNever;
  std::uint32_t unplugAtExchange = 0;  // 1-based
  // How long the unit takes before it answers. Wine loses about one answer
  // in thousands that comes at once; a real unit takes a while too.
  std::chrono::microseconds answerDelay{0};
};

// One emulated device, present from Plug until Unplug or destruction.
class EmulatedUnit {
 public:
  explicit EmulatedUnit(UnitSpec config);
  ~EmulatedUnit();
  EmulatedUnit(const EmulatedUnit&) = delete;
  EmulatedUnit& operator=(const EmulatedUnit&) = delete;

  // Creates the device and starts answering; true once its hidraw node is
  // there. On false, error says why.
  bool Plug(std::string& error);
  void Unplug();

  // /dev/hidrawN of the plugged device.
  const std::string& NodePath() const { return nodePath_; }
  // Poll commands answered so far.
  std::uint32_t Exchanges() const { return exchanges_; }

 private:
  void Serve();
  bool Answer(const std::uint8_t* report, std::size_t length);
  bool SendInput(const std::vector<std::uint8_t>& report);
  void Destroy();

  UnitSpec spec_;
  std::string uniq_;
  std::string nodePath_;
  int uhid_ = -1;
  int stop_ = -1;
  std::thread server_;
  std::atomic<std::uint32_t> exchanges_{0};
  bool destroyed_ = false;
};

// Makes a device with this descriptor only to see whether the kernel's HID
// core takes it (accepted: its driver started it) and numbers its input
// reports. False, with error set, when the check itself cannot be made.
bool KernelAccepts(const std::vector<std::uint8_t>& descriptor, bool& accepted, bool& inputNumbered,
                   std::string& error);

}  // namespace vmunit
