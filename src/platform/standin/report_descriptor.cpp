#include "report_descriptor.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <utility>

namespace standin {
namespace {

// Limits of the Linux HID core, which refuses descriptors beyond them.
constexpr std::uint32_t kMaxReportSizeBits = 256;
constexpr std::uint32_t kMaxReportCount = 12288;
constexpr std::uint32_t kMaxReportId = 255;
constexpr std::uint64_t kMaxReportBits = std::uint64_t{16384 - 1} * 8;
constexpr std::size_t kGlobalStackDepth = 4;
// The kernel takes every item of tag 15 for a long item, and refuses those.
constexpr int kLongItemTag = 0xF;

enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag {
  kInput = 0x8,
  kOutput = 0x9,
  kCollection = 0xA,
  kFeature = 0xB,
  kEndCollection = 0xC
};
enum GlobalTag {
  kLogicalMinimum = 0x1,
  kLogicalMaximum = 0x2,
  kReportSize = 0x7,
  kReportId = 0x8,
  kReportCount = 0x9,
  kPush = 0xA,
  kPop = 0xB
};
enum LocalTag { kDelimiter = 0xA };

struct Item {
  int type;
  int tag;
  std::size_t size;
  std::uint32_t value;
};

// The item's data read as a two's complement number of its own size.
std::int32_t SignedValue(const Item& item) {
  switch (item.size) {
    case 1:
      return static_cast<std::int8_t>(item.value);
    case 2:
      return static_cast<std::int16_t>(item.value);
    default:
      return static_cast<std::int32_t>(item.value);
  }
}

struct Globals {
  std::int32_t logicalMinimum = 0;
  std::int32_t logicalMaximum = 0;
  std::uint32_t reportSize = 0;
  std::uint32_t reportCount = 0;
  std::uint32_t reportId = 0;
};

class Parser {
 public:
  bool Take(const Item& item) {
    switch (item.type) {
      case kMain:
        return Main(item);
      case kGlobal:
        return Global(item);
      case kLocal:
        return Local(item);
      default:
        return true;
    }
  }

  bool Finish(ReportLengths& lengths) const {
    if (depth_ != 0 || delimiterDepth_ != 0) return false;
    ReportLengths found;
    for (const auto& [key, bits] : collectionBits_) {
      // Whole bytes, and one more for the report ID, used or not.
      const auto bytes = static_cast<std::uint16_t>((bits + 7) / 8 + 1);
      switch (std::get<1>(key)) {
        case kInput:
          found.input = std::max(found.input, bytes);
          break;
        case kOutput:
          found.output = std::max(found.output, bytes);
          break;
        default:
          found.feature = std::max(found.feature, bytes);
          break;
      }
    }
    found.inputNumbered = inputNumbered_;
    lengths = found;
    return true;
  }

 private:
  bool Main(const Item& item) {
    bool ok = true;
    switch (item.tag) {
      case kCollection:
        if (depth_++ == 0) ++topLevel_;
        break;
      case kEndCollection:
        ok = depth_ > 0;
        if (ok) --depth_;
        break;
      case kInput:
      case kOutput:
      case kFeature:
        ok = Field(item.tag);
        break;
      default:
        break;
    }
    // Local items hold until the next main item.
    delimiterDepth_ = 0;
    return ok;
  }

  bool Field(int type) {
    const std::int32_t low = globals_.logicalMinimum;
    const std::int32_t high = globals_.logicalMaximum;
    const bool rangeValid =
        low < 0 ? high >= low : static_cast<std::uint32_t>(high) >= static_cast<std::uint32_t>(low);
    if (!rangeValid) return false;

    const std::uint64_t bits =
        static_cast<std::uint64_t>(globals_.reportSize) * globals_.reportCount;
    // The kernel knows a report by type and ID alone, whatever collection
    // its fields are in.
    std::uint64_t& report = reportBits_[{type, globals_.reportId}];
    report += bits;
    if (report > kMaxReportBits) return false;
    const std::uint32_t collection = depth_ > 0 ? topLevel_ : 0;
    collectionBits_[{collection, type, globals_.reportId}] += bits;
    if (type == kInput && globals_.reportId != 0) inputNumbered_ = true;
    return true;
  }

  bool Global(const Item& item) {
    switch (item.tag) {
      case kLogicalMinimum:
        globals_.logicalMinimum = SignedValue(item);
        return true;
      case kLogicalMaximum:
        // Read as signed only when the minimum already is negative.
        globals_.logicalMaximum =
            globals_.logicalMinimum < 0 ? SignedValue(item) : static_cast<std::int32_t>(item.value);
        return true;
      case kReportSize:
        globals_.reportSize = item.value;
        return item.value <= kMaxReportSizeBits;
      case kReportCount:
        globals_.reportCount = item.value;
        return item.value <= kMaxReportCount;
      case kReportId:
        globals_.reportId = item.value;
        return item.value != 0 && item.value <= kMaxReportId;
      case kPush:
        if (pushed_ == kGlobalStackDepth) return false;
        stack_[pushed_++] = globals_;
        return true;
      case kPop:
        if (pushed_ == 0) return false;
        globals_ = stack_[--pushed_];
        return true;
      default:
        // Usage page, physical range and units are known; the kernel
        // refuses the reserved tags after Pop.
        return item.tag < kPop;
    }
  }

  bool Local(const Item& item) {
    if (item.tag != kDelimiter) return true;
    if (item.value != 0) {
      if (delimiterDepth_ != 0) return false;
      ++delimiterDepth_;
      return true;
    }
    if (delimiterDepth_ == 0) return false;
    --delimiterDepth_;
    return true;
  }

  Globals globals_;
  std::array<Globals, kGlobalStackDepth> stack_{};
  std::size_t pushed_ = 0;
  std::size_t depth_ = 0;
  std::uint32_t topLevel_ = 0;
  int delimiterDepth_ = 0;
  bool inputNumbered_ = false;
  std::map<std::pair<int, std::uint32_t>, std::uint64_t> reportBits_;
  // Report bits per top-level collection (0 outside any), type and ID.
  std::map<std::tuple<std::uint32_t, int, std::uint32_t>, std::uint64_t> collectionBits_;
};

}  // namespace

bool ParseReportDescriptor(const std::uint8_t* data, std::size_t size, ReportLengths& lengths) {
  // The kernel asks for at least one item.
  if (size == 0) return false;
  Parser parser;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t prefix = data[at++];
    Item item{(prefix >> 2) & 3, prefix >> 4, 0, 0};
    if (item.tag == kLongItemTag) return false;
    item.size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (item.size > size - at) return false;
    for (std::size_t i = 0; i < item.size; ++i) {
      item.value |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
    }
    at += item.size;
    if (!parser.Take(item)) return false;
  }
  return parser.Finish(lengths);
}

}  // namespace standin
