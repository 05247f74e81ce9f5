// How the Linux host fits reports of their own lengths into the reader's
// buffer of the full input report length.
#include <gtest/gtest.h>

#include <vector>

#include "input_report.h"
#include "standin_calls.h"

namespace hidraw {
namespace {

TEST(FitInputReport, PadsPassesOverOrRefusesByLength) {
  enum class Fit { kHanded, kPassedOver, kRefused };
  const struct {
    std::size_t length;
    std::uint32_t capacity;
    Fit fit;
  } cases[] = {
      {9, 65, Fit::kPassedOver},   // another report ID's 8 bytes
      {64, 65, Fit::kPassedOver},  // one byte short of the echo byte
      {64, 101, Fit::kPassedOver}, {65, 65, Fit::kHanded},
      {65, 101, Fit::kHanded},  // an answer beside a longer report
      {101, 101, Fit::kHanded},    {66, 65, Fit::kRefused},
      {4097, 4096, Fit::kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes into " << c.capacity);
    std::vector<std::uint8_t> report(c.length);
    for (std::size_t i = 0; i < report.size(); ++i) report[i] = static_cast<std::uint8_t>(i + 1);
    // What was in the buffer must not show through.
    std::vector<std::uint8_t> buffer(c.capacity, 0xCC);
    const standin::Transfer done =
        FitInputReport(report.data(), report.size(), buffer.data(), c.capacity);
    switch (c.fit) {
      case Fit::kHanded: {
        EXPECT_TRUE(done.ok);
        EXPECT_FALSE(done.passedOver);
        EXPECT_EQ(done.bytes, c.capacity);
        std::vector<std::uint8_t> expected = report;
        expected.resize(c.capacity, 0x00);
        EXPECT_EQ(buffer, expected);
        break;
      }
      case Fit::kPassedOver:
        EXPECT_TRUE(done.passedOver);
        EXPECT_FALSE(done.ok);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(c.capacity, 0xCC));
        break;
      case Fit::kRefused:
        EXPECT_FALSE(done.ok);
        EXPECT_FALSE(done.passedOver);
        EXPECT_EQ(done.error, ERROR_INVALID_USER_BUFFER);
        break;
    }
  }
}

}  // namespace
}  // namespace hidraw
