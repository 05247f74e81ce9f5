// The HID device behind an open hidraw node, as sysfs names it. A node's
// number goes to the next device once its device has gone; the device's
// name (bus, vendor, product and a number the kernel never gives twice
// while it runs) does not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hidraw {

class NodeDevice {
 public:
  // The device of the node open on fd; nothing when sysfs does not say.
  static std::optional<NodeDevice> Of(int fd);

  // Where the node's device link points.
  const std::string& Name() const { return name_; }
  // The device's report descriptor as sysfs copies it, of any length the
  // kernel takes; false when it cannot be read whole.
  bool ReportDescriptor(std::size_t size, std::vector<std::uint8_t>& descriptor) const;

 private:
  NodeDevice(std::string folder, std::string name)
      : folder_(std::move(folder)), name_(std::move(name)) {}

  std::string folder_;  // /sys/dev/char/MAJOR:MINOR/device
  std::string name_;
};

}  // namespace hidraw
