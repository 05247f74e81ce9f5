#include "report_descriptor.h"

#include <gtest/gtest.h>

#include <vector>

#include "report_descriptor_cases.h"

namespace standin {
namespace {

TEST(ReportDescriptorTest, GivesTheLengthsOrTheRejectionOfEachCase) {
  for (const support::descriptor_cases::Case& c : support::descriptor_cases::Cases()) {
    SCOPED_TRACE(c.name);
    ReportLengths lengths;
    lengths.input = 0xDEAD;
    const bool parsed = ParseReportDescriptor(c.bytes.data(), c.bytes.size(), lengths);
    ASSERT_EQ(parsed, c.accepted);
    if (!parsed) {
      EXPECT_EQ(lengths.input, 0xDEAD) << "a rejected descriptor changed the lengths";
      continue;
    }
    EXPECT_EQ(lengths.input, c.input);
    EXPECT_EQ(lengths.output, c.output);
    EXPECT_EQ(lengths.feature, c.feature);
    EXPECT_EQ(lengths.inputNumbered, c.inputNumbered);
  }
}

// Every accepted case cut short anywhere inside its last item must be
// refused without reading past the cut: the copy ends at the cut, so a read
// beyond it is caught by the sanitizer build.
TEST(ReportDescriptorTest, RefusesEveryAcceptedCaseCutInsideItsLastItem) {
  for (const support::descriptor_cases::Case& c : support::descriptor_cases::Cases()) {
    if (!c.accepted) continue;
    std::size_t lastItem = 0;
    for (std::size_t at = 0; at < c.bytes.size();) {
      lastItem = at;
      const std::size_t size = (c.bytes[at] & 3) == 3 ? 4 : (c.bytes[at] & 3);
      at += 1 + size;
    }
    for (std::size_t cut = lastItem + 1; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << c.name << ", cut at " << cut);
      const std::vector<std::uint8_t> cutShort(c.bytes.begin(), c.bytes.begin() + cut);
      ReportLengths lengths;
      EXPECT_FALSE(ParseReportDescriptor(cutShort.data(), cutShort.size(), lengths));
    }
  }
}

}  // namespace
}  // namespace standin
