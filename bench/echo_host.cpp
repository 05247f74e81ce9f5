/*
 * Lists numbered paths and opens each as a device that keeps a ready-made answer. A write changes
 * that answer's echo byte and a read copies the whole of it out, so reads use nothing up: a second
 * read without a write between gives the same report. The number in a path serves as index into
 * the list, which spares Open a search.
 */
#include "echo_host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwchar>

#include "standin_calls.h"
#include "unit_answers.h"
#include "unit_descriptor.h"

namespace bench {
namespace {

constexpr standin::DeviceIdentity kUnit = {unitmodel::kVendorId, unitmodel::kProductId,
                                           unitmodel::kDeviceVersion};
constexpr standin::DeviceIdentity kOther = {0x046D, 0xC077, unitmodel::kDeviceVersion};
constexpr wchar_t kPathPrefix[] = L"echo#";
// sizeof counts the terminating null too, hence the - 1: 6 characters less 1 give 5.
constexpr std::size_t kPathPrefixLength = sizeof(kPathPrefix) / sizeof(wchar_t) - 1;
// Reports with their ID byte in front.
constexpr std::uint32_t kReportLength = unitmodel::kPayloadSize + 1;
constexpr std::size_t kEchoInReport = unitmodel::kEchoByte + 1;

const std::vector<std::uint8_t> kDescriptor = unitmodel::UnitDescriptor();

// The unit's first answer, with ports 01 and a0, answered ever after with
// only the echo byte changed.
std::array<std::uint8_t, kReportLength> FixedAnswer() {
  unitmodel::UnitConfig config;
  config.ports[0] = 0x01;
  config.ports[1] = 0xA0;
  const unitmodel::Report payload = unitmodel::AnswerReport(config, 0, 0);
  std::array<std::uint8_t, kReportLength> answer{};
  std::copy(payload.begin(), payload.end(), answer.begin() + 1);
  return answer;
}

class EchoDevice : public standin::HostDevice {
 public:
  explicit EchoDevice(const standin::DeviceIdentity& identity)
      : identity_(identity), answer_(FixedAnswer()) {}

  bool Identity(standin::DeviceIdentity& identity) override {
    identity = identity_;
    return true;
  }

  bool ReportDescriptor(std::vector<std::uint8_t>& descriptor) override {
    descriptor = kDescriptor;
    return true;
  }

  standin::Transfer WriteReport(const std::uint8_t* report, std::uint32_t length) override {
    // Any length but the full one is refused, so the echo byte read below lies within the report.
    if (length != kReportLength) return {false, 0, ERROR_INVALID_PARAMETER};
    answer_[kEchoInReport] = report[kEchoInReport];
    return {true, length, 0};
  }

  standin::ReportReadiness WhenReportReady() override { return {}; }

  standin::Transfer ReadReport(std::uint8_t* buffer, std::uint32_t capacity) override {
    if (capacity < kReportLength) return {false, 0, ERROR_INVALID_USER_BUFFER};
    std::copy(answer_.begin(), answer_.end(), buffer);
    return {true, kReportLength, 0};
  }

 private:
  standin::DeviceIdentity identity_;
  std::array<std::uint8_t, kReportLength> answer_;
};

// The interface's position, read from its path; past the end for a path
// of no interface.
std::size_t IndexOf(const std::wstring& path) {
  if (path.compare(0, kPathPrefixLength, kPathPrefix) != 0) return SIZE_MAX;
  // For "echo#12" this gives 12. Without digits it gives 0, and Open's comparison with the listed
  // path then rejects the path.
  return std::wcstoul(path.c_str() + kPathPrefixLength, nullptr, 10);
}

}  // namespace

EchoHost::EchoHost(int units, int others) : others_(static_cast<std::size_t>(others)) {
  for (int i = 0; i < others + units; ++i) {
    paths_.push_back(kPathPrefix + std::to_wstring(i));
  }
}

bool EchoHost::ListInterfaces(std::vector<standin::HostInterface>& interfaces) {
  for (const std::wstring& path : paths_) interfaces.push_back({path});
  return true;
}

std::unique_ptr<standin::HostDevice> EchoHost::Open(const std::wstring& path) {
  const std::size_t index = IndexOf(path);
  // The bound is checked first, as SIZE_MAX or a number past the list must not index it. The
  // comparison catches other spellings: "echo#07" gives 7 but is not the listed "echo#7".
  if (index >= paths_.size() || paths_[index] != path) return nullptr;
  // With 2 others and 1 unit, echo#0 and echo#1 open as kOther and echo#2 as kUnit.
  return std::make_unique<EchoDevice>(index < others_ ? kOther : kUnit);
}

}  // namespace bench
