// Report descriptors come from the device: any bytes must end in report
// lengths or a clean rejection, never in a read past the descriptor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "report_descriptor.h"

namespace {

// The longest report the parser lets through: 16383 bytes of fields and the
// report-ID byte.
constexpr std::uint16_t kLongestReport = 16384;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact copy, so that the sanitizer sees any byte read past the end.
  const std::vector<std::uint8_t> descriptor(data, data + size);
  standin::ReportLengths lengths;
  if (!standin::ParseReportDescriptor(descriptor.data(), descriptor.size(), lengths)) {
    return 0;
  }
  if (lengths.input > kLongestReport || lengths.output > kLongestReport ||
      lengths.feature > kLongestReport) {
    std::abort();
  }
  return 0;
}
