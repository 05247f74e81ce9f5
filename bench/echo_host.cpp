#include "echo_host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwchar>

#include "standin_calls.h"

namespace bench {
namespace {

constexpr standin::DeviceIdentity kUnit = {0x1352, 0x0120, 0x0100};
constexpr standin::DeviceIdentity kOther = {0x046D, 0xC077, 0x0100};
constexpr wchar_t kPathPrefix[] = L"echo#";
constexpr std::size_t kPathPrefixLength = sizeof(kPathPrefix) / sizeof(wchar_t) - 1;
constexpr std::uint32_t kReportLength = 65;
constexpr std::size_t kEchoIndex = 64;

// Vendor page 0xFF00 application collection: 64 bytes in, 64 bytes out.
const std::vector<std::uint8_t> kDescriptor = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
    0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01,
    0x91, 0x02, 0xC0};

class EchoDevice : public standin::HostDevice {
 public:
  explicit EchoDevice(const standin::DeviceIdentity& identity)
      : identity_(identity) {
    answer_[1] = 0x20;
    answer_[2] = 0x01;
    answer_[3] = 0xA0;
  }

  bool Identity(standin::DeviceIdentity& identity) override {
    identity = identity_;
    return true;
  }

  bool ReportDescriptor(std::vector<std::uint8_t>& descriptor) override {
    descriptor = kDescriptor;
    return true;
  }

  standin::Transfer WriteReport(const std::uint8_t* report,
                                std::uint32_t length) override {
    if (length != kReportLength) return {false, 0, ERROR_INVALID_PARAMETER};
    answer_[kEchoIndex] = report[kEchoIndex];
    return {true, length, 0};
  }

  standin::ReportReadiness WhenReportReady() override { return {}; }

  standin::Transfer ReadReport(std::uint8_t* buffer,
                               std::uint32_t capacity) override {
    if (capacity < kReportLength) return {false, 0, ERROR_INVALID_USER_BUFFER};
    std::copy(answer_.begin(), answer_.end(), buffer);
    return {true, kReportLength, 0};
  }

 private:
  standin::DeviceIdentity identity_;
  std::array<std::uint8_t, kReportLength> answer_{};
};

// The interface's position, read from its path; past the end for a path
// of no interface.
std::size_t IndexOf(const std::wstring& path) {
  if (path.compare(0, kPathPrefixLength, kPathPrefix) != 0) return SIZE_MAX;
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
  if (index >= paths_.size() || paths_[index] != path) return nullptr;
  return std::make_unique<EchoDevice>(index < others_ ? kOther : kUnit);
}

}  // namespace bench
