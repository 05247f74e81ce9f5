#include "unit_descriptor.h"

namespace unitmodel {

std::vector<std::uint8_t> UnitDescriptor(std::optional<std::uint16_t> inputBytes,
                                         std::optional<std::uint16_t> outputBytes) {
  std::vector<std::uint8_t> d = {0x06, 0x00, 0xFF,  // usage page: vendor 0xFF00
                                 0x09, 0x01,        // usage 1
                                 0xA1, 0x01,        // collection: application
                                 0x15, 0x00,        // logical minimum 0
                                 0x26, 0xFF, 0x00,  // logical maximum 255
                                 0x75, 0x08};       // report size 8
  // The report count is a global item: it is given again only when it changes.
  std::optional<std::uint16_t> count;
  auto field = [&](std::optional<std::uint16_t> bytes, std::uint8_t mainItem) {
    if (!bytes) return;
    if (count != bytes) {
      if (*bytes <= 0xFF) {
        d.insert(d.end(), {0x95, static_cast<std::uint8_t>(*bytes)});
      } else {
        d.insert(d.end(), {0x96, static_cast<std::uint8_t>(*bytes & 0xFF),
                           static_cast<std::uint8_t>(*bytes >> 8)});
      }
      count = bytes;
    }
    d.insert(d.end(), {0x09, 0x01, mainItem, 0x02});  // usage 1, data variable
  };
  field(inputBytes, 0x81);
  field(outputBytes, 0x91);
  d.push_back(0xC0);
  return d;
}

}  // namespace unitmodel
