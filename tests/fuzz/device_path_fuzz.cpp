// The whole device path against the simulated host: the bytes choose the
// interfaces, their faults, report lengths from 0 to 300, stale and short
// reports and the port levels; then discovery, the opens, a few exchanges
// and the teardown. Each outcome is checked against what the interfaces
// were set up to do, and at the end no handle may be left open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "device_link.h"
#include "device_path_list.h"
#include "host.h"
#include "platform_calls.h"
#include "poll_command.h"
#include "port_levels.h"
#include "sim_host.h"

namespace {

using sim::InterfaceConfig;
using sim::OpenFault;
using standin::DetailAnswer;
using unitmodel::Fault;

constexpr std::size_t kMostInterfaces = 6;
// The run's four slots.
constexpr std::size_t kSlots = 4;
constexpr std::uint16_t kLongestReport = 300;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Hands out the input a little at a time; 0 once it is used up.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

InterfaceConfig ReadConfig(Reader& in) {
  InterfaceConfig config;
  const std::uint8_t identity = in.Byte();
  switch (identity % 4) {
    case 0:
      break;
    case 1:
      config.productId = 0x0121;
      break;
    case 2:
      config.productId = in.Word();
      break;
    default:
      config.vendorId = in.Word();
      break;
  }
  switch (in.Byte() % 4) {
    case 2:
      config.detail = DetailAnswer::kFails;
      break;
    case 3:
      config.detail = DetailAnswer::kReportsSize;
      config.reportedDetailSize = in.Word();
      break;
    default:
      break;
  }
  config.openFault = static_cast<OpenFault>(in.Byte() % 4);
  const std::uint8_t fails = in.Byte();
  config.attributesFail = fails & 1;
  config.preparsedFails = fails & 2;
  config.capsFail = fails & 4;
  config.inputLength = static_cast<std::uint16_t>(in.Word() % (kLongestReport + 1));
  config.outputLength = static_cast<std::uint16_t>(in.Word() % (kLongestReport + 1));
  config.staleReports = in.Byte() % 4;
  config.ports[0] = in.Byte();
  config.ports[1] = in.Byte();
  // The kinds up to kGone: a silent or stale-only unit waits out the read
  // time-out, a second per exchange, which the device link tests cover.
  config.fault = static_cast<Fault>(in.Byte() % 6);
  config.faultAtExchange = in.Byte() % 6;
  return config;
}

bool IsUnit(const InterfaceConfig& config) {
  return config.vendorId == 0x1352 && (config.productId == 0x0120 || config.productId == 0x0121);
}

// Whether discovery must list the interface: its detail record is delivered,
// it opens the first time and tells its identity, and it is a unit.
bool Listed(const sim::Unit& unit) {
  const InterfaceConfig& config = unit.config;
  const std::size_t needed = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                             (unit.path.size() + 1) * sizeof(WCHAR);
  const bool detail =
      config.detail == DetailAnswer::kPath ||
      (config.detail == DetailAnswer::kReportsSize && config.reportedDetailSize >= needed);
  const bool opens =
      config.openFault != OpenFault::kAtDiscovery && config.openFault != OpenFault::kAlways;
  return detail && opens && !config.attributesFail && IsUnit(config);
}

// Whether the run's open must succeed: the unit opens again and declares
// reports that hold a payload.
bool Opens(const sim::Unit& unit) {
  const InterfaceConfig& config = unit.config;
  return !unit.gone && config.openFault != OpenFault::kAtRun &&
         config.openFault != OpenFault::kAlways && !config.preparsedFails && !config.capsFail &&
         config.inputLength >= portpoll::kReportSize &&
         config.outputLength >= portpoll::kReportSize;
}

// One exchange, checked: n counts the unit's poll exchanges from 1.
void ExchangeOnce(portpoll::DeviceLink& link, sim::Unit& unit, std::uint32_t n) {
  const InterfaceConfig& config = unit.config;
  const bool faulty = config.faultAtExchange == n && config.fault != Fault::kNone;
  const bool expected = !unit.gone && !faulty;

  std::uint8_t command[portpoll::kPayloadSize] = {};
  portpoll::SetPollCommand(command);
  std::uint8_t reply[portpoll::kPayloadSize];
  for (std::uint8_t& b : reply) b = 0xA5;
  const bool done = link.Exchange(command, reply);
  Check(done == expected);
  if (done) {
    Check(reply[0] == portpoll::kPollCommand);
    Check(reply[1] == unitmodel::PortLevel(config.ports, 0, n - 1));
    Check(reply[2] == unitmodel::PortLevel(config.ports, 1, n - 1));
    Check(reply[portpoll::kEchoByte] == 0x00);
    Check(unit.pending.empty());
  } else {
    for (std::uint8_t b : reply) Check(b == 0xA5);
  }
}

// Every report that reached the unit is the framed poll command.
void CheckWrites(const sim::Unit& unit) {
  const std::uint8_t start[] = {0x00, 0x20, 0x01, 0xFF, 0x02, 0xFF};
  for (const std::vector<std::uint8_t>& report : unit.writes) {
    Check(report.size() == unit.config.outputLength);
    for (std::size_t i = 0; i < sizeof start; ++i) Check(report[i] == start[i]);
    Check(report[portpoll::kReportSize - 1] == 0x00);
  }
}

void Run(Reader& in) {
  sim::SimHost host;
  const std::uint8_t setup = in.Byte();
  if (setup & 1) host.FailListing();
  const std::size_t interfaces = (setup >> 1) % (kMostInterfaces + 1);
  for (std::size_t i = 0; i < interfaces; ++i) host.Add(ReadConfig(in));
  standin::UseHost(&host);

  std::vector<sim::Unit*> units;
  if (!(setup & 1)) {
    for (const auto& unit : host.units()) {
      if (Listed(*unit)) units.push_back(unit.get());
    }
  }
  {
    portpoll::DevicePathList list;
    Check(portpoll::FindDevices(list) == static_cast<std::int32_t>(units.size()));
    Check(standin::OpenHandleCount() == 0);
    const portpoll::DevicePathNode* node = list.head;
    for (sim::Unit* unit : units) {
      Check(node && node->path == unit->path);
      if (!node->next) Check(list.tail == node);
      node = node->next;
    }
    Check(node == nullptr);

    const std::uint8_t selection = in.Byte();
    const int exchanges = in.Byte() % 8;
    portpoll::DeviceLink links[kSlots];
    node = list.head;
    for (std::size_t slot = 0; slot < kSlots && node; ++slot, node = node->next) {
      if (!(selection & (1u << slot))) continue;
      sim::Unit& unit = *units[slot];
      const std::size_t before = standin::OpenHandleCount();
      const bool opened = links[slot].Open(node->path.c_str());
      Check(opened == Opens(unit));
      if (!opened) {
        Check(standin::OpenHandleCount() == before);
        continue;
      }
      std::uint32_t n = 0;
      for (int i = 0; i < exchanges; ++i) ExchangeOnce(links[slot], unit, ++n);
      // Opening again replaces the link; the unit must still be reachable.
      if (selection & (0x10u << slot)) {
        const bool reopens = Opens(unit);
        Check(links[slot].Open(node->path.c_str()) == reopens);
        if (reopens) ExchangeOnce(links[slot], unit, ++n);
      }
      CheckWrites(unit);
    }
    // Slot 0's link is closed by hand, the others by their destruction.
    links[0].Close();
    links[0].Close();
  }
  Check(standin::OpenHandleCount() == 0);
  standin::UseHost(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  Run(in);
  return 0;
}
