#include "report_descriptor.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace standin {
namespace {

// Limits of the Linux HID core, which refuses descriptors beyond them.
constexpr std::uint32_t kMaxReportSizeBits = 256;
constexpr std::uint32_t kMaxReportCount = 12288;
constexpr std::uint32_t kMaxReportId = 255;
constexpr std::uint64_t kMaxReportBits = (16384 - 1) * 8;
constexpr std::size_t kGlobalStackDepth = 4;
constexpr std::uint8_t kLongItemPrefix = 0xFE;

enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag { kInput = 0x8, kOutput = 0x9, kCollection = 0xA,
               kFeature = 0xB, kEndCollection = 0xC };
enum GlobalTag { kReportSize = 0x7, kReportId = 0x8, kReportCount = 0x9,
                 kPush = 0xA, kPop = 0xB };

struct Globals {
  std::uint32_t reportSize = 0;
  std::uint32_t reportCount = 0;
  std::uint32_t reportId = 0;
};

// Report bits per top-level collection, report type and report ID.
using ReportKey = std::tuple<std::uint32_t, int, std::uint32_t>;

std::uint32_t ItemValue(const std::uint8_t* data, std::size_t length) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  }
  return value;
}

std::uint16_t BytesWithReportId(std::uint64_t bits) {
  return static_cast<std::uint16_t>((bits + 7) / 8 + 1);
}

}  // namespace

bool ParseReportDescriptor(const std::uint8_t* data, std::size_t size,
                           ReportLengths& lengths) {
  Globals globals;
  std::array<Globals, kGlobalStackDepth> stack{};
  std::size_t pushed = 0;
  std::size_t depth = 0;
  std::uint32_t topLevel = 0;
  std::map<ReportKey, std::uint64_t> bits;

  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t prefix = data[at++];
    if (prefix == kLongItemPrefix) return false;
    const std::size_t length = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (length > size - at) return false;
    const std::uint32_t value = ItemValue(data + at, length);
    at += length;
    const int type = (prefix >> 2) & 3;
    const int tag = prefix >> 4;

    if (type == kGlobal) {
      switch (tag) {
        case kReportSize:
          if (value > kMaxReportSizeBits) return false;
          globals.reportSize = value;
          break;
        case kReportCount:
          if (value > kMaxReportCount) return false;
          globals.reportCount = value;
          break;
        case kReportId:
          if (value == 0 || value > kMaxReportId) return false;
          globals.reportId = value;
          break;
        case kPush:
          if (pushed == kGlobalStackDepth) return false;
          stack[pushed++] = globals;
          break;
        case kPop:
          if (pushed == 0) return false;
          globals = stack[--pushed];
          break;
        default:
          break;
      }
    } else if (type == kMain) {
      switch (tag) {
        case kCollection:
          if (depth++ == 0) ++topLevel;
          break;
        case kEndCollection:
          if (depth == 0) return false;
          --depth;
          break;
        case kInput:
        case kOutput:
        case kFeature: {
          std::uint64_t& total = bits[{topLevel, tag, globals.reportId}];
          total += static_cast<std::uint64_t>(globals.reportSize) *
                   globals.reportCount;
          if (total > kMaxReportBits) return false;
          break;
        }
        default:
          break;
      }
    }
  }
  if (depth != 0) return false;

  ReportLengths found;
  for (const auto& [key, total] : bits) {
    const std::uint16_t bytes = BytesWithReportId(total);
    switch (std::get<1>(key)) {
      case kInput: found.input = std::max(found.input, bytes); break;
      case kOutput: found.output = std::max(found.output, bytes); break;
      default: found.feature = std::max(found.feature, bytes); break;
    }
  }
  lengths = found;
  return true;
}

}  // namespace standin
