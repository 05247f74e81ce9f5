// What a unit, or another HID device that a host presents, is like: its IDs,
// its port levels, its reports and its faults.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "protocol.h"

namespace unitmodel {

// The order stays: fuzz inputs pick faults by number.
enum class Fault {
  kNone,
  // The transfer faults: the emulator cannot make the kernel's transfers
  // fail, so these four are the simulated host's.
  kWriteFails,
  kShortWrite,
  kReadFails,
  kShortReport,     // the answer comes one byte short
  kGone,            // unplugged before the command: it and every later transfer and open fail
  kSilent,          // from its exchange on: takes the commands, answers none
  kStaleOnly,       // from its exchange on: answers with reports of another echo byte only
  kGoneUnanswered,  // takes the command, then is unplugged instead of answering
};

// A report that a unit sends this long after a poll command reached it: the
// answer, or one with another echo byte.
struct TimedReport {
  std::chrono::milliseconds after{0};
  bool answer = false;
};

struct UnitConfig {
  std::uint16_t vendorId = kVendorId;
  std::uint16_t productId = kProductId;
  // Levels at the first exchange; then the first port rotates left by one
  // bit and the second counts up by one with every exchange.
  std::uint8_t ports[2] = {0x01, 0x00};
  // Reports with another echo byte that come before each answer.
  std::uint32_t staleReports = 0;
  // Report ID the input reports carry in front; 0 sends them unnumbered.
  std::uint8_t inputReportId = 0;
  // 1-based number of the poll exchange that fails, or the first that does;
  // 0 for none.
  std::uint32_t faultAtExchange = 0;
  Fault fault = Fault::kNone;
  // When not empty, what each poll command gets in place of the stale
  // reports and the answer, in order of time; without an answer in it, the
  // command is never answered.
  std::vector<TimedReport> schedule;
};

// The fault of poll exchange n, counted from 1.
Fault FaultAt(const UnitConfig& config, std::uint32_t n);

}  // namespace unitmodel
