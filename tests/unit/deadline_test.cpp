/*
 * Drives Deadline with a fake clock to check the time remaining, the start and how often the clock
 * is read. The clock is a template argument, a plain function without an object, so its state
 * lives in the globals fakeNow and tickReads, which each test sets before it relies on them.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "deadline.h"

namespace platform {
namespace {

// The test's clock: the tick is whatever the case sets, and reads are counted.
std::uint32_t fakeNow = 0;
int tickReads = 0;

std::uint32_t FakeTick() {
  ++tickReads;
  return fakeNow;
}

struct RemainingCase {
  const char* name;
  std::uint32_t limitMs;
  std::uint32_t startTick;
  std::uint32_t laterTick;
  std::uint32_t remainingMs;
};

TEST(Deadline, CountsFromItsStartOnAWrappingTick) {
  // Elapsed time has to be taken modulo 2^32 to survive the wrap: 0x100 - 0xFFFFFF00 is 0x200, or
  // 512, and 1000 - 512 leaves 488. Past the limit the answer stays at 0 and does not wrap to a
  // huge number.
  const RemainingCase cases[] = {
      {"no time gone", 1000, 5000, 5000, 1000},
      {"part of it gone", 1000, 5000, 5400, 600},
      {"one millisecond left", 1000, 5000, 5999, 1},
      {"just run out", 1000, 5000, 6000, 0},
      {"long run out", 1000, 5000, 90000, 0},
      {"across the wrap of the tick", 1000, 0xFFFFFF00u, 0x100, 488},
      {"run out across the wrap", 1000, 0xFFFFFF00u, 0x2E8, 0},
      {"a limit of nothing", 0, 7, 7, 0},
  };
  for (const RemainingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Started by Start, or by the first question, which gets all of it.
    for (const bool explicitStart : {true, false}) {
      Deadline<FakeTick> limit(c.limitMs);
      fakeNow = c.startTick;
      if (explicitStart) {
        limit.Start();
      } else {
        EXPECT_EQ(limit.RemainingMs(), c.limitMs);
      }
      fakeNow = c.laterTick;
      EXPECT_EQ(limit.RemainingMs(), c.remainingMs);
    }
  }
}

TEST(Deadline, StartsOnce) {
  Deadline<FakeTick> limit(1000);
  fakeNow = 100;
  limit.Start();
  fakeNow = 600;
  // Must change nothing: time still counts from 100, so tick 600 leaves 500, not 1000.
  limit.Start();
  EXPECT_EQ(limit.RemainingMs(), 500u);
  fakeNow = 1050;
  EXPECT_EQ(limit.RemainingMs(), 50u);
}

TEST(Deadline, ReadsTheClockOnlyForAFiniteLimitThatIsAskedAbout) {
  tickReads = 0;
  Deadline<FakeTick> unasked(1000);
  Deadline<FakeTick> endless(kEndlessMs);
  endless.Start();
  for (const std::uint32_t tick : {0u, 1000u, 0xFFFFFFFFu}) {
    fakeNow = tick;
    EXPECT_EQ(endless.RemainingMs(), kEndlessMs);
  }
  EXPECT_EQ(tickReads, 0);
}

}  // namespace
}  // namespace platform
