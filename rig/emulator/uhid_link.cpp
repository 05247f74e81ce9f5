// Devices over /dev/uhid, and the check of a descriptor against the
// kernel's HID core.
#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hid_nodes.h"
#include "report_links.h"

namespace rig::emulator {
namespace {

constexpr char kUhidPath[] = "/dev/uhid";
constexpr char kHidDevices[] = "/sys/bus/hid/devices";
constexpr std::uint16_t kBusUsb = 0x03;
// Devices made only to see whether the kernel takes their descriptor.
constexpr std::uint16_t kCheckVendorId = 0x4242;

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
  create.version = unitmodel::kDeviceVersion;
  std::memcpy(create.rd_data, descriptor.data(), descriptor.size());
  if (!WriteEvent(fd, *event)) {
    error = ErrnoText("UHID_CREATE2");
    close(fd);
    return -1;
  }
  return fd;
}

class UhidLink final : public ReportLink {
 public:
  ~UhidLink() override {
    if (fd_ < 0) return;
    Remove();
    close(fd_);
  }

  bool Create(const DeviceConfig& config, const std::string& uniq, std::string& error) override {
    fd_ = CreateDevice(config.vendorId, config.productId, config.descriptor, uniq, error);
    return fd_ >= 0;
  }

  int Fd() const override { return fd_; }

  bool ReadOutput(std::vector<std::uint8_t>& payload) override {
    payload.clear();
    const ssize_t got = read(fd_, event_.get(), sizeof(*event_));
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) return false;
    // uhid hands the report over with its report-ID byte in front.
    const uhid_output_req& output = event_->u.output;
    if (event_->type == UHID_OUTPUT && output.size > 1) {
      payload.assign(output.data + 1, output.data + output.size);
    }
    return true;
  }

  bool SendInput(const std::vector<std::uint8_t>& report, int) override {
    event_->type = UHID_INPUT2;
    event_->u.input2.size = static_cast<std::uint16_t>(report.size());
    std::memcpy(event_->u.input2.data, report.data(), report.size());
    return WriteEvent(fd_, *event_);
  }

  void Remove() override {
    if (removed_) return;
    uhid_event event{};
    event.type = UHID_DESTROY;
    WriteEvent(fd_, event);
    removed_ = true;
  }

 private:
  int fd_ = -1;
  bool removed_ = false;
  std::unique_ptr<uhid_event> event_ = std::make_unique<uhid_event>();
};

}  // namespace

std::unique_ptr<ReportLink> MakeUhidLink() { return std::make_unique<UhidLink>(); }

bool KernelAccepts(const std::vector<std::uint8_t>& descriptor, bool& accepted, bool& inputNumbered,
                   std::string& error) {
  static unsigned nextCheck = 0;
  static std::uint16_t nextProduct = 1;
  const std::uint16_t product = nextProduct++;
  const int fd = CreateDevice(kCheckVendorId, product, descriptor,
                              "portpoll-vm-check-" + std::to_string(nextCheck++), error);
  if (fd < 0) return false;
  // The device is added on a kernel worker. Its sysfs directory shows that
  // the worker has begun, and UHID_DESTROY waits for the worker to end, so
  // the driver's probe, and with it the parse, is over when the events that
  // it queued are read.
  char prefix[32];
  std::snprintf(prefix, sizeof(prefix), "%04X:%04X:%04X.", kBusUsb, kCheckVendorId, product);
  const std::string device = FindWithin([&prefix] {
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

}  // namespace rig::emulator
