// Scripted HID interfaces for tests and the demo. A unit answers the poll
// command with its two port levels, which move on with every exchange.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host.h"
#include "port_levels.h"

namespace sim {

constexpr std::uint16_t kUnitVendorId = 0x1352;
constexpr std::uint16_t kUnitProductId = 0x0120;

constexpr std::size_t kLoggedWrites = 256;

enum class OpenFault { kNone, kAtDiscovery, kAtRun, kAlways };

enum class ExchangeFault {
  kNone,
  kWriteFails,
  kShortWrite,
  kReadFails,
  kShortReport,  // the answer comes one byte short
  kGone,         // unplugged: this and every later transfer and open fail
  // The faults below hold from their exchange on.
  kSilent,       // takes the commands, answers none
  kStaleOnly,    // answers with reports of another echo byte only
};


struct UnitSpec {
  std::uint16_t vendorId = kUnitVendorId;
  std::uint16_t productId = kUnitProductId;
  standin::DetailAnswer detail = standin::DetailAnswer::kPath;
  std::uint32_t reportedDetailSize = 0;
  OpenFault openFault = OpenFault::kNone;
  bool attributesFail = false;
  bool preparsedFails = false;
  bool capsFail = false;
  std::uint16_t inputLength = 65;
  std::uint16_t outputLength = 65;
  // Reports with another echo byte that come before each answer.
  std::uint32_t staleReports = 0;
  std::uint8_t ports[2] = {0x01, 0x00};
  // 1-based number of the poll exchange that fails, or the first that does;
  // 0 for none.
  std::uint32_t faultAtExchange = 0;
  ExchangeFault fault = ExchangeFault::kNone;
  // How often a stale-only unit sends a report; 0 for always one there.
  std::chrono::milliseconds staleInterval{10};
};

// A unit's state, shared by the host and the unit's open handles.
struct Unit {
  UnitSpec config;
  std::wstring path;
  std::uint32_t opens = 0;
  std::uint32_t exchanges = 0;
  bool gone = false;
  // Set by the poll exchange that starts a silent or stale-only fault.
  bool silent = false;
  bool staleOnly = false;
  std::chrono::steady_clock::time_point nextStale;
  std::uint8_t staleEcho = 0;
  std::deque<std::vector<std::uint8_t>> pending;
  // The first kLoggedWrites reports written, so that long runs stay small.
  std::vector<std::vector<std::uint8_t>> writes;
};


class SimHost : public standin::Host {
 public:
  // Adds an interface and returns its state, for tests to look into.
  Unit& Add(const UnitSpec& config);
  // Makes the host unable to list its interfaces at all.
  void FailListing() { listingFails_ = true; }
  const std::vector<std::shared_ptr<Unit>>& units() const { return units_; }

  bool ListInterfaces(std::vector<standin::HostInterface>& interfaces) override;
  std::unique_ptr<standin::HostDevice> Open(const std::wstring& path) override;

 private:
  std::vector<std::shared_ptr<Unit>> units_;
  // Opens find a unit in constant time, so discovery stays linear.
  std::unordered_map<std::wstring, std::shared_ptr<Unit>> byPath_;
  bool listingFails_ = false;
};

}  // namespace sim
