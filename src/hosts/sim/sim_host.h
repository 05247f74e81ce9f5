// Scripted HID interfaces for tests and the demo. A unit answers as the unit
// model says, through the stand-in's calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host.h"
#include "unit_answers.h"

namespace sim {

constexpr std::size_t kLoggedWrites = 256;

enum class OpenFault { kNone, kAtDiscovery, kAtRun, kAlways };

// A unit, or another HID interface, as the simulated host presents it: how
// the stand-in's calls about it go, and the lengths of its reports.
struct InterfaceConfig : unitmodel::UnitConfig {
  standin::DetailAnswer detail = standin::DetailAnswer::kPath;
  std::uint32_t reportedDetailSize = 0;
  OpenFault openFault = OpenFault::kNone;
  bool attributesFail = false;
  bool preparsedFails = false;
  bool capsFail = false;
  // With the report-ID byte; 0 for no such reports.
  std::uint16_t inputLength = 65;
  std::uint16_t outputLength = 65;
  // How often a stale-only unit sends a report; 0 for always one there.
  std::chrono::milliseconds staleInterval{10};
  // How long the reports of each answer take to come after its command.
  std::chrono::milliseconds answerDelay{0};
};

// A unit's state, shared by the host and the unit's open handles.
struct Unit {
  InterfaceConfig config;
  unitmodel::UnitAnswers answers{config};
  std::wstring path;
  std::uint32_t opens = 0;
  bool gone = false;
  // Set by the poll exchange that starts a silent or stale-only fault.
  bool silent = false;
  bool staleOnly = false;
  std::chrono::steady_clock::time_point nextStale;
  // A report to read, and when it is there.
  struct Queued {
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point at;
  };
  std::deque<Queued> pending;
  // The first kLoggedWrites reports written, so that long runs stay small.
  std::vector<std::vector<std::uint8_t>> writes;
};

class SimHost : public standin::Host {
 public:
  // Adds an interface and returns its state, for tests to look into.
  Unit& Add(const InterfaceConfig& config);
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
