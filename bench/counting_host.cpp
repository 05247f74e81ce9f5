/*
 * Passes each call on to a host and its devices while adding to one HostCounts, which the
 * CountingHost owns and its devices share by reference. A device must therefore not be used after
 * its CountingHost is gone. Report transfers are counted when they are asked for, whether or not
 * they succeed.
 */
#include "counting_host.h"

#include "allocation_counter.h"

namespace bench {
namespace {

// Adds the allocations made during its lifetime to a count.
class AllocationScope {
 public:
  explicit AllocationScope(std::uint64_t& total) : total_(total), start_(AllocationCount()) {}
  // Runs after the return value of the wrapped call is made, so what that call allocates is
  // included. The count is process-wide, so another thread's allocations in that time are too.
  ~AllocationScope() { total_ += AllocationCount() - start_; }

 private:
  std::uint64_t& total_;
  std::uint64_t start_;
};

class CountingDevice : public standin::HostDevice {
 public:
  CountingDevice(std::unique_ptr<standin::HostDevice> inner, HostCounts& counts)
      : inner_(std::move(inner)), counts_(counts) {}

  bool Identity(standin::DeviceIdentity& identity) override {
    AllocationScope scope(counts_.allocations);
    return inner_->Identity(identity);
  }

  bool ReportDescriptor(std::vector<std::uint8_t>& descriptor) override {
    AllocationScope scope(counts_.allocations);
    return inner_->ReportDescriptor(descriptor);
  }

  standin::Transfer WriteReport(const std::uint8_t* report, std::uint32_t length) override {
    ++counts_.writes;
    AllocationScope scope(counts_.allocations);
    return inner_->WriteReport(report, length);
  }

  standin::ReportReadiness WhenReportReady() override { return inner_->WhenReportReady(); }

  standin::Transfer ReadReport(std::uint8_t* buffer, std::uint32_t capacity) override {
    ++counts_.reads;
    AllocationScope scope(counts_.allocations);
    return inner_->ReadReport(buffer, capacity);
  }

 private:
  std::unique_ptr<standin::HostDevice> inner_;
  HostCounts& counts_;
};

}  // namespace

bool CountingHost::ListInterfaces(std::vector<standin::HostInterface>& interfaces) {
  AllocationScope scope(counts_.allocations);
  return inner_.ListInterfaces(interfaces);
}

std::unique_ptr<standin::HostDevice> CountingHost::Open(const std::wstring& path) {
  // The scope closes before the wrapper is made, so the CountingDevice's own allocation is not
  // charged to the host.
  std::unique_ptr<standin::HostDevice> device;
  {
    AllocationScope scope(counts_.allocations);
    device = inner_.Open(path);
  }
  if (!device) return nullptr;
  return std::make_unique<CountingDevice>(std::move(device), counts_);
}

}  // namespace bench
