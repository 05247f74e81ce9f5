#include "hidraw_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "input_report.h"
#include "node_device.h"
#include "report_descriptor.h"
#include "standin_windef.h"

namespace hidraw {
namespace {

constexpr char kClassDir[] = "/sys/class/hidraw";
constexpr char kNodePrefix[] = "hidraw";
constexpr wchar_t kDevicePrefix[] = L"/dev/hidraw";

// N of a class entry named hidrawN.
std::optional<unsigned> NodeNumber(const char* name) {
  const std::size_t prefix = sizeof(kNodePrefix) - 1;
  if (std::strncmp(name, kNodePrefix, prefix) != 0) return std::nullopt;
  const char* digits = name + prefix;
  const char* end = digits + std::strlen(digits);
  unsigned number = 0;
  const auto [stop, error] = std::from_chars(digits, end, number);
  if (digits == end || stop != end || error != std::errc()) return std::nullopt;
  return number;
}

// Paths this host hands out are ASCII; anything else names no node.
std::optional<std::string> NarrowPath(const std::wstring& path) {
  std::string narrow;
  for (wchar_t c : path) {
    if (c <= 0 || c > 0x7F) return std::nullopt;
    narrow.push_back(static_cast<char>(c));
  }
  return narrow;
}

std::uint32_t WindowsError(int error) {
  switch (error) {
    case EIO:     // read after the device went away
    case ENODEV:  // write after the device went away
    case ESHUTDOWN:
      return ERROR_DEVICE_NOT_CONNECTED;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EFAULT:
      return ERROR_INVALID_USER_BUFFER;
    default:
      return ERROR_GEN_FAILURE;
  }
}

standin::Transfer Failed(int error) { return {false, 0, WindowsError(error)}; }

class HidrawDevice : public standin::HostDevice {
 public:
  HidrawDevice(int fd, NodeDevice device, const standin::DeviceIdentity& identity)
      : fd_(fd), device_(std::move(device)), identity_(identity) {}
  ~HidrawDevice() override { close(fd_); }
  HidrawDevice(const HidrawDevice&) = delete;
  HidrawDevice& operator=(const HidrawDevice&) = delete;

  // As read when the node was opened, which nothing can change.
  bool Identity(standin::DeviceIdentity& identity) override {
    identity = identity_;
    return true;
  }

  // The ioctl refuses descriptors of the kernel's largest length, which
  // sysfs gives too. The device code asks for it when it opens the unit, so
  // the reads take what it says from there, without a parse or an
  // allocation of their own.
  bool ReportDescriptor(std::vector<std::uint8_t>& descriptor) override {
    if (!ReadDescriptor(descriptor)) return false;
    standin::ReportLengths lengths;
    const bool parsed =
        standin::ParseReportDescriptor(descriptor.data(), descriptor.size(), lengths);
    inputNumbered_ = parsed && lengths.inputNumbered;
    if (parsed) Reserve(lengths.input);
    return true;
  }

  // The report goes out as framed, byte 0 its report ID: hidraw wants it so.
  // hidraw's writes wait for the device whether the node blocks or not.
  standin::Transfer WriteReport(const std::uint8_t* report, std::uint32_t length) override {
    ssize_t written;
    do {
      written = write(fd_, report, length);
    } while (written < 0 && errno == EINTR);
    if (written < 0) return Failed(errno);
    return {true, static_cast<std::uint32_t>(written), 0};
  }

  // The node does not block: a wait with no time left reads it at once, as
  // a poll of it would cost a call more when a report is there.
  standin::ReportReadiness WhenReportReady() override { return {fd_, 0}; }

  // hidraw hands over a report as the device sent it: without a report-ID
  // byte when the device numbers no input reports, which is put back, and
  // at its own length, which FitInputReport settles. A byte more than fits
  // is asked for, to see a report that is too long.
  standin::Transfer ReadReport(std::uint8_t* buffer, std::uint32_t capacity) override {
    const std::size_t idByte = InputNumbered() ? 0 : 1;
    if (capacity <= idByte) return {false, 0, ERROR_INVALID_USER_BUFFER};
    Reserve(capacity);
    const std::size_t asked = std::size_t{capacity} + 1;
    ssize_t got;
    do {
      got = read(fd_, report_.data() + idByte, asked - idByte);
    } while (got < 0 && errno == EINTR);
    // None there yet: the read waits for the node.
    if (got < 0 && errno == EAGAIN) return {false, 0, 0, true};
    if (got < 0) return Failed(errno);
    if (idByte) report_[0] = 0;
    return FitInputReport(report_.data(), static_cast<std::size_t>(got) + idByte, buffer, capacity);
  }

 private:
  bool ReadDescriptor(std::vector<std::uint8_t>& descriptor) {
    int size = 0;
    if (ioctl(fd_, HIDIOCGRDESCSIZE, &size) < 0 || size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
      return false;
    }
    auto copy = std::make_unique<hidraw_report_descriptor>();
    copy->size = static_cast<std::uint32_t>(size);
    if (ioctl(fd_, HIDIOCGRDESC, copy.get()) < 0) {
      const bool refusedLength = errno == EINVAL;
      return refusedLength && device_.ReportDescriptor(static_cast<std::size_t>(size), descriptor);
    }
    descriptor.assign(copy->value, copy->value + size);
    return true;
  }

  // Room for a read into a buffer of this capacity, and the byte beyond.
  void Reserve(std::uint32_t capacity) {
    if (report_.size() <= capacity) report_.resize(std::size_t{capacity} + 1);
  }

  // Known once the descriptor has been asked for; a read before that asks.
  bool InputNumbered() {
    if (!inputNumbered_) {
      std::vector<std::uint8_t> descriptor;
      inputNumbered_ = false;
      ReportDescriptor(descriptor);
    }
    return *inputNumbered_;
  }

  int fd_;
  NodeDevice device_;
  standin::DeviceIdentity identity_;
  std::optional<bool> inputNumbered_;
  std::vector<std::uint8_t> report_;
};

std::optional<standin::DeviceIdentity> ReadIdentity(int fd) {
  hidraw_devinfo info{};
  if (ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return std::nullopt;
  // Signed 16-bit fields in the kernel's record. hidraw has no version.
  return standin::DeviceIdentity{static_cast<std::uint16_t>(info.vendor & 0xFFFF),
                                 static_cast<std::uint16_t>(info.product & 0xFFFF), 0};
}

}  // namespace

bool HidrawHost::ListInterfaces(std::vector<standin::HostInterface>& interfaces) {
  seen_.clear();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(kClassDir), closedir);
  // Without the class there are no hidraw nodes.
  if (!dir) return errno == ENOENT;
  std::vector<unsigned> numbers;
  while (const dirent* entry = readdir(dir.get())) {
    if (const auto number = NodeNumber(entry->d_name)) numbers.push_back(*number);
  }
  std::sort(numbers.begin(), numbers.end());
  for (unsigned number : numbers) {
    interfaces.push_back({kDevicePrefix + std::to_wstring(number)});
  }
  return true;
}

std::unique_ptr<standin::HostDevice> HidrawHost::Open(const std::wstring& path) {
  const auto narrow = NarrowPath(path);
  if (!narrow) return nullptr;
  const int fd = open(narrow->c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto device = NodeDevice::Of(fd);
  const auto identity = ReadIdentity(fd);
  if (!device || !identity) {
    close(fd);
    return nullptr;
  }
  // The first open after the listing sees what discovery judges; a later
  // one must find the same device, not the next one on its node.
  const Seen now{device->Name(), identity->vendorId, identity->productId};
  const auto [earlier, first] = seen_.try_emplace(*narrow, now);
  if (!first && !(earlier->second == now)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<HidrawDevice>(fd, std::move(*device), *identity);
}

}  // namespace hidraw
