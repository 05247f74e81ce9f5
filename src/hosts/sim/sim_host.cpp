#include "sim_host.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <optional>

#include "standin_windef.h"
#include "unit_descriptor.h"

namespace sim {
namespace {

using unitmodel::Fault;

// The payload bytes of a report of this length with its ID byte; none for 0.
std::optional<std::uint16_t> PayloadBytes(std::uint16_t length) {
  // The length counts the ID byte, so 65 gives 64; without this check 0 would wrap to 65535.
  if (length == 0) return std::nullopt;
  return static_cast<std::uint16_t>(length - 1);
}

std::vector<std::uint8_t> Descriptor(const InterfaceConfig& config) {
  std::vector<std::uint8_t> d = unitmodel::UnitDescriptor(PayloadBytes(config.inputLength),
                                                          PayloadBytes(config.outputLength));
  // Left open, the collection makes the descriptor one that parsers refuse.
  if (config.capsFail) d.pop_back();
  return d;
}

standin::Transfer Failed(std::uint32_t error) { return {false, 0, error}; }

// Whole milliseconds from now until then; 0 once it has come.
int MsUntil(std::chrono::steady_clock::time_point then) {
  // Rounded up, so that 0.4 ms left gives 1 and the reader does not come too early. A time already
  // past gives 0, as WhenReportReady uses -1 for a silent unit.
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(then - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

class SimDevice : public standin::HostDevice {
 public:
  explicit SimDevice(std::shared_ptr<Unit> unit) : unit_(std::move(unit)) {}

  bool Identity(standin::DeviceIdentity& identity) override {
    if (unit_->config.attributesFail) return false;
    identity = {unit_->config.vendorId, unit_->config.productId, unitmodel::kDeviceVersion};
    return true;
  }

  bool ReportDescriptor(std::vector<std::uint8_t>& descriptor) override {
    if (unit_->config.preparsedFails) return false;
    descriptor = Descriptor(unit_->config);
    return true;
  }

  standin::Transfer WriteReport(const std::uint8_t* report, std::uint32_t length) override {
    Unit& unit = *unit_;
    if (unit.gone) return Failed(ERROR_DEVICE_NOT_CONNECTED);
    if (length != unit.config.outputLength) return Failed(ERROR_INVALID_PARAMETER);
    if (unit.writes.size() < kLoggedWrites) unit.writes.emplace_back(report, report + length);
    unitmodel::UnitAnswers::Exchange exchange;
    if (length < 1 || !unit.answers.Answer(report + 1, length - 1, exchange)) {
      return {true, length, 0};
    }
    unit.silent = exchange.fault == Fault::kSilent;
    unit.staleOnly = exchange.fault == Fault::kStaleOnly;
    switch (exchange.fault) {
      case Fault::kGone:
        unit.gone = true;
        unit.pending.clear();
        return Failed(ERROR_DEVICE_NOT_CONNECTED);
      case Fault::kGoneUnanswered:
        unit.gone = true;
        unit.pending.clear();
        return {true, length, 0};
      case Fault::kWriteFails:
        return Failed(ERROR_GEN_FAILURE);
      case Fault::kShortWrite:
        return {true, length - 1, 0};
      case Fault::kStaleOnly:
        unit.nextStale = std::chrono::steady_clock::now();
        return {true, length, 0};
      default:
        break;
    }
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < exchange.reports.size(); ++i) {
      Queue(std::move(exchange.reports[i]),
            now + (exchange.after.empty() ? unit.config.answerDelay : exchange.after[i]));
    }
    if (exchange.fault == Fault::kShortReport && !unit.pending.back().bytes.empty()) {
      unit.pending.back().bytes.pop_back();
    }
    return {true, length, 0};
  }

  standin::ReportReadiness WhenReportReady() override {
    const Unit& unit = *unit_;
    if (unit.gone) return {};
    if (!unit.pending.empty()) return {-1, MsUntil(unit.pending.front().at)};
    if (unit.silent) return {-1, -1};
    if (unit.staleOnly) return {-1, MsUntil(unit.nextStale)};
    // Nothing to say: the read fails at once.
    return {};
  }

  standin::Transfer ReadReport(std::uint8_t* buffer, std::uint32_t capacity) override {
    Unit& unit = *unit_;
    if (unit.gone) return Failed(ERROR_DEVICE_NOT_CONNECTED);
    if (unit.pending.empty() && unit.staleOnly) {
      Queue(unit.answers.StaleReport(), unit.nextStale);
      unit.nextStale += unit.config.staleInterval;
    }
    if (unit.pending.empty()) return Failed(ERROR_GEN_FAILURE);
    const std::vector<std::uint8_t> report = std::move(unit.pending.front().bytes);
    unit.pending.pop_front();
    if (report.size() > capacity) return Failed(ERROR_INVALID_USER_BUFFER);
    std::copy(report.begin(), report.end(), buffer);
    return {true, static_cast<std::uint32_t>(report.size()), 0};
  }

 private:
  // Byte 0 of what the stand-in reads is the report ID, 0 when unnumbered;
  // the report takes the declared input length.
  void Queue(unitmodel::Report report, std::chrono::steady_clock::time_point at) {
    if (unit_->config.inputReportId == 0) report.insert(report.begin(), 0);
    report.resize(unit_->config.inputLength, 0);
    unit_->pending.push_back({std::move(report), at});
  }

  std::shared_ptr<Unit> unit_;
};

}  // namespace

Unit& SimHost::Add(const InterfaceConfig& config) {
  auto unit = std::make_shared<Unit>();
  unit->config = config;
  wchar_t path[96];
  std::swprintf(path, 96,
                L"\\\\?\\hid#vid_%04x&pid_%04x#sim&%zu#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                config.vendorId, config.productId, units_.size());
  unit->path = path;
  units_.push_back(unit);
  byPath_.emplace(unit->path, unit);
  return *unit;
}

bool SimHost::ListInterfaces(std::vector<standin::HostInterface>& interfaces) {
  if (listingFails_) return false;
  for (const auto& unit : units_) {
    interfaces.push_back({unit->path, unit->config.detail, unit->config.reportedDetailSize});
  }
  return true;
}

std::unique_ptr<standin::HostDevice> SimHost::Open(const std::wstring& path) {
  const auto found = byPath_.find(path);
  if (found == byPath_.end()) return nullptr;
  Unit& unit = *found->second;
  const bool first = unit.opens++ == 0;
  const OpenFault fault = unit.config.openFault;
  if (unit.gone || fault == OpenFault::kAlways || (first && fault == OpenFault::kAtDiscovery) ||
      (!first && fault == OpenFault::kAtRun)) {
    return nullptr;
  }
  return std::make_unique<SimDevice>(found->second);
}

}  // namespace sim
