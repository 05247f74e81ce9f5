// A host in front of another that counts the report transfers reaching it
// and the heap allocations made while the host behind it runs, so that the
// program's own allocations can be told from those of a simulation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host.h"

namespace bench {

struct HostCounts {
  std::uint64_t writes = 0;
  std::uint64_t reads = 0;
  std::uint64_t allocations = 0;
};

class CountingHost : public standin::Host {
 public:
  explicit CountingHost(standin::Host& inner) : inner_(inner) {}

  const HostCounts& counts() const { return counts_; }

  bool ListInterfaces(std::vector<standin::HostInterface>& interfaces) override;
  std::unique_ptr<standin::HostDevice> Open(const std::wstring& path) override;

 private:
  standin::Host& inner_;
  HostCounts counts_;
};

}  // namespace bench
