// Units that answer each poll at once from one fixed report, recording and
// queueing nothing, and opened by path in constant time: the least a host
// can do, so that figures taken on it are the cost of the program and the
// stand-in alone.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host.h"

namespace bench {

class EchoHost : public standin::Host {
 public:
  // The interfaces of another vendor come first, then the units.
  explicit EchoHost(int units, int others = 0);

  bool ListInterfaces(std::vector<standin::HostInterface>& interfaces) override;
  std::unique_ptr<standin::HostDevice> Open(const std::wstring& path) override;

 private:
  std::vector<std::wstring> paths_;
  std::size_t others_ = 0;
};

}  // namespace bench
