#include "emulated_unit.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

namespace vmunit {
namespace {

constexpr char kUhidPath[] = "/dev/uhid";
constexpr char kHidrawClass[] = "/sys/class/hidraw";
constexpr char kHidDevices[] = "/sys/bus/hid/devices";
constexpr std::uint16_t kBusUsb = 0x03;
constexpr std::size_t kPayloadSize = 64;
constexpr std::uint8_t kPollCommand = 0x20;
constexpr std::uint8_t kStaleFill = 0xEE;
// Devices made only to see whether the kernel takes their descriptor.
constexpr std::uint16_t kCheckVendorId = 0x4242;
constexpr auto kDeviceWait = std::chrono::seconds(20);

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteEvent(int fd, const uhid_event& event) {
  return write(fd, &event, sizeof(event)) == static_cast<ssize_t>(sizeof(event));
}

void CopyText(std::uint8_t* field, std::size_t size, const std::string& text) {
  std::snprintf(reinterpret_cast<char*>(field), size, "%s", text.c_str());
}

// Opens /dev/uhid and asks it for a USB HID device; the fd, or -1.
int CreateDevice(std::uint16_t vendorId, std::uint16_t productId,
                 const std::vector<std::uint8_t>& descriptor, const std::string& uniq,
                 std::string& error) {
  if (descriptor.empty() || descriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
    error = "uhid takes descriptors of 1 to 4096 bytes";
    return -1;
  }
  const int fd = open(kUhidPath, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText("open /dev/uhid");
    return -1;
  }
  auto event = std::make_unique<uhid_event>();
  event->type = UHID_CREATE2;
  uhid_create2_req& create = event->u.create2;
  char name[64];
  std::snprintf(name, sizeof(name), "portpoll-vm %04x:%04x", vendorId, productId);
  CopyText(create.name, sizeof(create.name), name);
  CopyText(create.uniq, sizeof(create.uniq), uniq);
  create.rd_size = static_cast<std::uint16_t>(descriptor.size());
  create.bus = kBusUsb;
  create.vendor = vendorId;
  create.product = productId;
  create.version = 0x0100;
  std::memcpy(create.rd_data, descriptor.data(), descriptor.size());
  if (!WriteEvent(fd, *event)) {
    error = ErrnoText("UHID_CREATE2");
    close(fd);
    return -1;
  }
  return fd;
}

// Calls find every 10 ms until it gives a non-empty answer or time is up.
std::string WaitFor(const std::function<std::string()>& find) {
  const auto deadline = std::chrono::steady_clock::now() + kDeviceWait;
  for (;;) {
    std::string found = find();
    if (!found.empty() || std::chrono::steady_clock::now() > deadline) return found;
    usleep(10000);
  }
}

std::vector<std::string> Entries(const char* directory) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory), closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  return names;
}

// /dev/hidrawN of the HID device whose uniq is ours, once devtmpfs has it.
std::string FindNode(const std::string& uniq) {
  for (const std::string& node : Entries(kHidrawClass)) {
    std::ifstream uevent(std::string(kHidrawClass) + "/" + node + "/device/uevent");
    const std::string path = "/dev/" + node;
    for (std::string line; std::getline(uevent, line);) {
      if (line == "HID_UNIQ=" + uniq && access(path.c_str(), F_OK) == 0) return path;
    }
  }
  return "";
}

// Wine orders units of one product by this text: the digits keep it in the
// order of plugging.
std::string NextUniq() {
  static std::atomic<unsigned> next{0};
  char uniq[32];
  std::snprintf(uniq, sizeof(uniq), "portpoll-vm-%04u", next++);
  return uniq;
}

}  // namespace

std::vector<std::uint8_t> UnitDescriptor() {
  return {0x06, 0x00, 0xFF,        // usage page: vendor 0xFF00
          0x09, 0x01,              // usage 1
          0xA1, 0x01,              // collection: application
          0x15, 0x00,              // logical minimum 0
          0x26, 0xFF, 0x00,        // logical maximum 255
          0x75, 0x08,              // report size 8
          0x95, 0x40,              // report count 64
          0x09, 0x01, 0x81, 0x02,  // input
          0x09, 0x01, 0x91, 0x02,  // output
          0xC0};
}

EmulatedUnit::EmulatedUnit(UnitSpec config) : spec_(std::move(config)), uniq_(NextUniq()) {}

EmulatedUnit::~EmulatedUnit() { Unplug(); }

bool EmulatedUnit::Plug(std::string& error) {
  uhid_ = CreateDevice(spec_.vendorId, spec_.productId, spec_.descriptor, uniq_, error);
  if (uhid_ < 0) return false;
  stop_ = eventfd(0, EFD_CLOEXEC);
  if (stop_ < 0) {
    error = ErrnoText("eventfd");
    return false;
  }
  server_ = std::thread(&EmulatedUnit::Serve, this);
  nodePath_ = WaitFor([this] { return FindNode(uniq_); });
  if (nodePath_.empty()) error = "no hidraw node appeared for " + uniq_;
  return !nodePath_.empty();
}

void EmulatedUnit::Unplug() {
  if (stop_ >= 0) {
    const std::uint64_t one = 1;
    if (write(stop_, &one, sizeof(one)) < 0) std::perror("eventfd write");
  }
  if (server_.joinable()) server_.join();
  if (uhid_ >= 0) {
    Destroy();
    close(uhid_);
    uhid_ = -1;
  }
  if (stop_ >= 0) {
    close(stop_);
    stop_ = -1;
  }
}

void EmulatedUnit::Serve() {
  auto event = std::make_unique<uhid_event>();
  pollfd waiting[2] = {{uhid_, POLLIN, 0}, {stop_, POLLIN, 0}};
  for (;;) {
    if (poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waiting[1].revents != 0) return;
    const ssize_t got = read(uhid_, event.get(), sizeof(*event));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    if (event->type == UHID_OUTPUT && !Answer(event->u.output.data, event->u.output.size)) {
      return;
    }
  }
}

bool EmulatedUnit::Answer(const std::uint8_t* report, std::size_t length) {
  // uhid hands the report over with its report-ID byte in front.
  if (length < 1 + kPayloadSize || report[1] != kPollCommand) return true;
  const std::uint8_t echo = report[kPayloadSize];
  const std::uint32_t n = exchanges_;
  const bool unplugNow = spec_.unplug != Unplug::kNever && spec_.unplugAtExchange == n + 1;
  if (spec_.answerDelay.count() > 0) std::this_thread::sleep_for(spec_.answerDelay);
  if (unplugNow && spec_.unplug == Unplug::kInsteadOfAnswer) {
    Destroy();
    return false;
  }

  auto reply = [this](std::uint8_t port0, std::uint8_t port1, std::uint8_t echoByte) {
    std::vector<std::uint8_t> payload(kPayloadSize, 0);
    payload[0] = kPollCommand;
    payload[1] = port0;
    payload[2] = port1;
    payload[kPayloadSize - 1] = echoByte;
    if (spec_.inputReportId != 0) payload.insert(payload.begin(), spec_.inputReportId);
    return payload;
  };
  for (std::uint32_t i = 0; i < spec_.staleReports; ++i) {
    const auto other = static_cast<std::uint8_t>(echo + 1 + i);
    if (!SendInput(reply(kStaleFill, kStaleFill, other))) return false;
  }
  const std::uint8_t port0 = sim::PortLevel(spec_.ports, 0, n);
  const std::uint8_t port1 = sim::PortLevel(spec_.ports, 1, n);
  if (!SendInput(reply(port0, port1, echo))) return false;
  exchanges_ = n + 1;
  if (unplugNow) {
    Destroy();
    return false;
  }
  return true;
}

bool EmulatedUnit::SendInput(const std::vector<std::uint8_t>& report) {
  auto event = std::make_unique<uhid_event>();
  event->type = UHID_INPUT2;
  event->u.input2.size = static_cast<std::uint16_t>(report.size());
  std::memcpy(event->u.input2.data, report.data(), report.size());
  return WriteEvent(uhid_, *event);
}

void EmulatedUnit::Destroy() {
  if (destroyed_) return;
  uhid_event event{};
  event.type = UHID_DESTROY;
  WriteEvent(uhid_, event);
  destroyed_ = true;
}

bool KernelAccepts(const std::vector<std::uint8_t>& descriptor, bool& accepted, bool& inputNumbered,
                   std::string& error) {
  static std::uint16_t nextProduct = 1;
  const std::uint16_t product = nextProduct++;
  const int fd = CreateDevice(kCheckVendorId, product, descriptor, NextUniq(), error);
  if (fd < 0) return false;
  // The device is added on a kernel worker. Its sysfs directory shows that
  // the worker has begun, and UHID_DESTROY waits for the worker to end, so
  // the driver's probe, and with it the parse, is over when the events that
  // it queued are read.
  char prefix[32];
  std::snprintf(prefix, sizeof(prefix), "%04X:%04X:%04X.", kBusUsb, kCheckVendorId, product);
  const std::string device = WaitFor([&prefix] {
    for (const std::string& name : Entries(kHidDevices)) {
      if (name.rfind(prefix, 0) == 0) return name;
    }
    return std::string();
  });
  uhid_event event{};
  event.type = UHID_DESTROY;
  if (device.empty() || !WriteEvent(fd, event) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) < 0) {
    error = device.empty() ? "the kernel added no device" : ErrnoText("UHID_DESTROY");
    close(fd);
    return false;
  }
  accepted = false;
  inputNumbered = false;
  while (read(fd, &event, sizeof(event)) > 0) {
    if (event.type != UHID_START) continue;
    accepted = true;
    inputNumbered = (event.u.start.dev_flags & UHID_DEV_NUMBERED_INPUT_REPORTS) != 0;
  }
  close(fd);
  return true;
}

}  // namespace vmunit
