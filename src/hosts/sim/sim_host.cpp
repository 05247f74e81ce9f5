#include "sim_host.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "standin_calls.h"

namespace sim {
namespace {

constexpr std::uint8_t kPollCommand = 0x20;
constexpr std::size_t kEchoIndex = 64;

// A vendor-page application collection with 8-bit input and output fields
// sized so that each report, with its ID byte, has the given length.
std::vector<std::uint8_t> Descriptor(const UnitSpec& config) {
  std::vector<std::uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
                                 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08};
  auto field = [&d](std::uint16_t length, std::uint8_t mainItem) {
    if (length == 0) return;
    const std::uint16_t count = length - 1;
    d.insert(d.end(), {0x09, 0x01, 0x96, static_cast<std::uint8_t>(count & 0xFF),
                       static_cast<std::uint8_t>(count >> 8), mainItem, 0x02});
  };
  field(config.inputLength, 0x81);
  field(config.outputLength, 0x91);
  // Left open, the collection makes the descriptor one that parsers refuse.
  if (!config.capsFail) d.push_back(0xC0);
  return d;
}

standin::Transfer Failed(std::uint32_t error) { return {false, 0, error}; }

// The fault of poll exchange n, counted from 1.
ExchangeFault FaultAt(const UnitSpec& config, std::uint32_t n) {
  const bool lasting =
      config.fault == ExchangeFault::kSilent || config.fault == ExchangeFault::kStaleOnly;
  const bool hits = config.faultAtExchange != 0 &&
                    (lasting ? n >= config.faultAtExchange : n == config.faultAtExchange);
  return hits ? config.fault : ExchangeFault::kNone;
}

class SimDevice : public standin::HostDevice {
 public:
  explicit SimDevice(std::shared_ptr<Unit> unit) : unit_(std::move(unit)) {}

  bool Identity(standin::DeviceIdentity& identity) override {
    if (unit_->config.attributesFail) return false;
    identity = {unit_->config.vendorId, unit_->config.productId, 0x0100};
    return true;
  }

  bool ReportDescriptor(std::vector<std::uint8_t>& descriptor) override {
    if (unit_->config.preparsedFails) return false;
    descriptor = Descriptor(unit_->config);
    return true;
  }

  standin::Transfer WriteReport(const std::uint8_t* report,
                                std::uint32_t length) override {
    Unit& unit = *unit_;
    if (unit.gone) return Failed(ERROR_DEVICE_NOT_CONNECTED);
    if (length != unit.config.outputLength) return Failed(ERROR_INVALID_PARAMETER);
    if (unit.writes.size() < kLoggedWrites) unit.writes.emplace_back(report, report + length);
    if (length < 2 || report[1] != kPollCommand) return {true, length, 0};

    const std::uint32_t n = unit.exchanges++;
    const ExchangeFault fault = FaultAt(unit.config, n + 1);
    unit.silent = fault == ExchangeFault::kSilent;
    unit.staleOnly = fault == ExchangeFault::kStaleOnly;
    switch (fault) {
      case ExchangeFault::kGone:
        unit.gone = true;
        unit.pending.clear();
        return Failed(ERROR_DEVICE_NOT_CONNECTED);
      case ExchangeFault::kWriteFails:
        return Failed(ERROR_GEN_FAILURE);
      case ExchangeFault::kShortWrite:
        return {true, length - 1, 0};
      case ExchangeFault::kReadFails:
      case ExchangeFault::kSilent:
        return {true, length, 0};
      default:
        break;
    }
    const std::uint8_t echo = length > kEchoIndex ? report[kEchoIndex] : 0;
    unit.staleEcho = static_cast<std::uint8_t>(echo + 1);
    if (unit.staleOnly) {
      unit.nextStale = std::chrono::steady_clock::now();
      return {true, length, 0};
    }
    // The other 255 values in turn, so that none carries the real echo byte.
    for (std::uint32_t i = 0; i < unit.config.staleReports; ++i) {
      Queue(0xEE, 0xEE, static_cast<std::uint8_t>(echo + 1 + i % 255), unit.config.inputLength);
    }
    const std::uint16_t answerLength = fault == ExchangeFault::kShortReport
                                           ? unit.config.inputLength - 1
                                           : unit.config.inputLength;
    Queue(PortLevel(unit.config.ports, 0, n), PortLevel(unit.config.ports, 1, n), echo, answerLength);
    return {true, length, 0};
  }

  standin::ReportReadiness WhenReportReady() override {
    const Unit& unit = *unit_;
    if (unit.gone || !unit.pending.empty()) return {};
    if (unit.silent) return {-1, -1};
    if (unit.staleOnly) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
          unit.nextStale - std::chrono::steady_clock::now());
      return {-1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0))};
    }
    // Nothing to say: the read fails at once.
    return {};
  }

  standin::Transfer ReadReport(std::uint8_t* buffer,
                               std::uint32_t capacity) override {
    Unit& unit = *unit_;
    if (unit.gone) return Failed(ERROR_DEVICE_NOT_CONNECTED);
    if (unit.pending.empty() && unit.staleOnly) {
      Queue(0xEE, 0xEE, unit.staleEcho, unit.config.inputLength);
      unit.nextStale += unit.config.staleInterval;
    }
    if (unit.pending.empty()) return Failed(ERROR_GEN_FAILURE);
    const std::vector<std::uint8_t> report = std::move(unit.pending.front());
    unit.pending.pop_front();
    if (report.size() > capacity) return Failed(ERROR_INVALID_USER_BUFFER);
    std::copy(report.begin(), report.end(), buffer);
    return {true, static_cast<std::uint32_t>(report.size()), 0};
  }

 private:
  void Queue(std::uint8_t port0, std::uint8_t port1, std::uint8_t echo,
             std::uint16_t length) {
    // Payload byte 0 repeats the command; bytes 1 and 2 carry the ports.
    std::vector<std::uint8_t> report(length, 0);
    if (length > 1) report[1] = kPollCommand;
    if (length > 2) report[2] = port0;
    if (length > 3) report[3] = port1;
    if (length > kEchoIndex) report[kEchoIndex] = echo;
    unit_->pending.push_back(std::move(report));
  }

  std::shared_ptr<Unit> unit_;
};

}  // namespace

Unit& SimHost::Add(const UnitSpec& config) {
  auto unit = std::make_shared<Unit>();
  unit->config = config;
  wchar_t path[96];
  std::swprintf(path, 96, L"\\\\?\\hid#vid_%04x&pid_%04x#sim&%zu#{4d1e55b2-f16f-11cf-88cb-001111000030}",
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
  if (unit.gone || fault == OpenFault::kAlways ||
      (first && fault == OpenFault::kAtDiscovery) ||
      (!first && fault == OpenFault::kAtRun)) {
    return nullptr;
  }
  return std::make_unique<SimDevice>(found->second);
}

}  // namespace sim
