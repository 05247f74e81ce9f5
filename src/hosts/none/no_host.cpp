// A host with no interfaces, for systems without a device host of their own.
#include "host.h"

namespace {

class NoHost : public standin::Host {
 public:
  bool ListInterfaces(std::vector<standin::HostInterface>&) override { return true; }
  std::unique_ptr<standin::HostDevice> Open(const std::wstring&) override {
    return nullptr;
  }
};

}  // namespace

standin::Host& standin::DefaultHost() {
  static NoHost host;
  return host;
}
