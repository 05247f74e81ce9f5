// A host's units, found and opened as the polling run does it, with the
// host in place for as long as they are open.
#pragma once

#include "device_link.h"
#include "device_path_list.h"
#include "host.h"
#include "run_settings.h"

namespace bench {

class OpenUnits {
 public:
  explicit OpenUnits(standin::Host& host);
  ~OpenUnits();
  OpenUnits(const OpenUnits&) = delete;
  OpenUnits& operator=(const OpenUnits&) = delete;

  // Units found and opened, at most kMaxDevices.
  int count() const { return count_; }
  portpoll::DeviceLink& link(int slot) { return links_[slot]; }

 private:
  portpoll::DevicePathList list_;
  portpoll::DeviceLink links_[portpoll::kMaxDevices];
  int count_ = 0;
};

}  // namespace bench
