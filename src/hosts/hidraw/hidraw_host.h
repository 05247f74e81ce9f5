// HID interfaces of Linux: the kernel's hidraw nodes. Each node stands for
// one HID device, all of its top-level collections together.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host.h"

namespace hidraw {

class HidrawHost : public standin::Host {
 public:
  // /dev/hidrawN for the nodes of /sys/class/hidraw, in the order of N.
  bool ListInterfaces(std::vector<standin::HostInterface>& interfaces) override;
  // Null when the node cannot be opened for reading and writing, or when
  // it now belongs to another device than at its first open since the
  // listing.
  std::unique_ptr<standin::HostDevice> Open(const std::wstring& path) override;

 private:
  struct Seen {
    std::string device;  // the sysfs device's name
    std::uint16_t vendorId;
    std::uint16_t productId;
    bool operator==(const Seen& other) const {
      return device == other.device && vendorId == other.vendorId && productId == other.productId;
    }
  };
  std::map<std::string, Seen> seen_;
};

}  // namespace hidraw
