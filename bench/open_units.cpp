#include "open_units.h"

namespace bench {

OpenUnits::OpenUnits(standin::Host& host) {
  standin::UseHost(&host);
  portpoll::FindDevices(list_);
  for (portpoll::DevicePathNode* node = list_.head; node && count_ < portpoll::kMaxDevices;
       node = node->next) {
    if (!links_[count_].Open(node->path.c_str())) break;
    ++count_;
  }
}

OpenUnits::~OpenUnits() {
  // The host may only go once its handles are closed.
  for (portpoll::DeviceLink& link : links_) link.Close();
  standin::UseHost(nullptr);
}

}  // namespace bench
