/*
 * Drives a DeviceLink against simulated units and checks the bytes sent, the reply taken, and what
 * is left after a failure, a refusal or a close. A test adds a configured unit to the host, opens
 * the link by the unit's path and exchanges the fixture's command for a reply; the unit's writes
 * and pending reports show the other side. Waits are measured on the real clock, so the rows that
 * time out really take that long.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "device_link.h"
#include "poll_command.h"
#include "sim_fixture.h"

namespace portpoll {
namespace {

using sim::InterfaceConfig;
using unitmodel::Fault;

class DeviceLinkTest : public SimHostTest {
 protected:
  sim::Unit& Add(const InterfaceConfig& config) { return host.Add(config); }

  std::uint8_t command[kPayloadSize] = {};
  std::uint8_t reply[kPayloadSize] = {};

  void SetUp() override {
    SimHostTest::SetUp();
    SetPollCommand(command);
  }
};

TEST_F(DeviceLinkTest, SendsThePollCommandFramedAsAnOutputReport) {
  for (std::uint16_t length : {std::uint16_t{65}, std::uint16_t{80}}) {
    InterfaceConfig config;
    config.outputLength = length;
    sim::Unit& unit = Add(config);
    DeviceLink link;
    ASSERT_TRUE(link.Open(unit.path.c_str()));
    ASSERT_TRUE(link.Exchange(command, reply));

    // The report is written at the full length the unit declares: a report ID of 0 in front, then
    // the command, then zeros up to 65 or 80 bytes.
    std::vector<std::uint8_t> expected(length, 0x00);
    const std::uint8_t start[] = {0x00, 0x20, 0x01, 0xFF, 0x02, 0xFF};
    std::copy(std::begin(start), std::end(start), expected.begin());
    ASSERT_EQ(unit.writes.size(), 1u);
    EXPECT_EQ(unit.writes[0], expected) << "output length " << length;
  }
}

TEST_F(DeviceLinkTest, ReturnsTheReplyOfTheReportThatEchoesTheCommand) {
  const struct {
    std::uint32_t stale;
    std::uint16_t inputLength;
  } cases[] = {{0, 65}, {3, 65}, {1, 200}, {300, 65}};
  // Port 1 rotates left, port 2 counts up.
  const std::uint8_t levels[3][2] = {{0x0F, 0xA0}, {0x1E, 0xA1}, {0x3C, 0xA2}};
  // The levels move on one step per exchange: 0x0F becomes 0x1E and then 0x3C, 0xA0 becomes 0xA1
  // and then 0xA2. An answer repeated or skipped would therefore show at exchange n.
  for (const auto& c : cases) {
    InterfaceConfig config;
    config.staleReports = c.stale;
    config.inputLength = c.inputLength;
    config.ports[0] = 0x0F;
    config.ports[1] = 0xA0;
    sim::Unit& unit = Add(config);
    DeviceLink link;
    ASSERT_TRUE(link.Open(unit.path.c_str()));
    for (std::uint32_t n = 0; n < 3; ++n) {
      SCOPED_TRACE(testing::Message()
                   << "stale " << c.stale << ", length " << c.inputLength << ", exchange " << n);
      ASSERT_TRUE(link.Exchange(command, reply));
      EXPECT_EQ(reply[0], kPollCommand);
      EXPECT_EQ(reply[1], levels[n][0]);
      EXPECT_EQ(reply[2], levels[n][1]);
      EXPECT_EQ(reply[kEchoByte], 0x00);
      EXPECT_TRUE(unit.pending.empty()) << "a report was left unread";
    }
  }
}

TEST_F(DeviceLinkTest, FailedExchangeLeavesReplyAndLinkAsTheyWere) {
  // recovers tells whether the same open link works once the fault is switched off, which it does
  // not for a unit that is gone; timesOut marks the faults that end only with the read limit.
  const struct {
    Fault fault;
    std::uint16_t inputLength;
    bool recovers;
    bool timesOut;
    std::chrono::milliseconds staleInterval = std::chrono::milliseconds(10);
    // clang-format off
  } cases[] = {
      {Fault::kWriteFails, 65, true, false},
      {Fault::kShortWrite, 65, true, false},
      {Fault::kReadFails, 65, true, false},
      {Fault::kShortReport, 65, true, false},
      {Fault::kShortReport, 80, true, false},
      {Fault::kGone, 65, false, false},
      {Fault::kGoneUnanswered, 65, false, false},
      {Fault::kSilent, 65, true, true},
      // Stale reports, every few milliseconds or always one there, must not
      // keep the exchange going.
      {Fault::kStaleOnly, 65, true, true},
      {Fault::kStaleOnly, 65, true, true, std::chrono::milliseconds(0)},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "fault " << static_cast<int>(c.fault) << ", length " << c.inputLength
                 << ", stale every " << c.staleInterval.count() << " ms");
    InterfaceConfig config;
    config.inputLength = c.inputLength;
    config.staleReports = 1;
    config.staleInterval = c.staleInterval;
    config.fault = c.fault;
    // The first exchange works and the second fails, so the fault meets a link already in use.
    config.faultAtExchange = 2;
    sim::Unit& unit = Add(config);
    DeviceLink link;
    ASSERT_TRUE(link.Open(unit.path.c_str()));
    ASSERT_TRUE(link.Exchange(command, reply));

    // Overwrites the first answer with a marker, so that a byte the failed exchange writes into
    // reply shows below.
    std::fill(std::begin(reply), std::end(reply), 0xAA);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.Exchange(command, reply));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The limit is counted in ticks, which move in steps of a few
    // milliseconds (up to 16 on Windows), so it may end a step early.
    if (c.timesOut) {
      // The 20 ms of slack cover a tick step of up to 16 ms.
      EXPECT_GE(waited, std::chrono::milliseconds(kReadTimeoutMs - 20));
    }
    EXPECT_TRUE(
        std::all_of(std::begin(reply), std::end(reply), [](std::uint8_t b) { return b == 0xAA; }));

    // The unit answers again; a cancelled read must be out of the way.
    unit.config.faultAtExchange = 0;
    // Drops what the unit queued during the failure, so the next exchange does not start on old
    // reports.
    unit.pending.clear();
    EXPECT_EQ(link.Exchange(command, reply), c.recovers);
    if (c.recovers) {
      EXPECT_EQ(reply[2], 0x02);
    }
  }
}

int apcRuns = 0;
void CountApc(ULONG_PTR) { ++apcRuns; }

TEST_F(DeviceLinkTest, AnApcCutsTheWaitForTheAnswerShort) {
  InterfaceConfig config;
  config.fault = Fault::kSilent;
  config.faultAtExchange = 1;
  sim::Unit& unit = Add(config);
  DeviceLink link;
  ASSERT_TRUE(link.Open(unit.path.c_str()));

  // As an interrupt queues it, before the exchange starts to wait.
  apcRuns = 0;
  // An APC for the calling thread stays queued until that thread waits alertably, so it runs
  // inside Exchange; apcRuns at 1 afterwards shows that the wait was alertable.
  ASSERT_NE(QueueUserAPC(CountApc, GetCurrentThread(), 0), 0u);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(link.Exchange(command, reply));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(apcRuns, 1);
  EXPECT_LT(waited, std::chrono::milliseconds(kReadTimeoutMs / 2)) << "the wait went on";
}

// The lambdas are called on the spot, each giving a default config with only the named settings
// changed. The edge lies between 64 bytes, refused here, and 65, which the tests above exchange
// with.
TEST_F(DeviceLinkTest, RefusesUnitsWhoseReportsCannotCarryAPayload) {
  const struct {
    const char* name;
    InterfaceConfig config;
    // clang-format off
  } cases[] = {
      {"input 64", [] { InterfaceConfig s; s.inputLength = 64; return s; }()},
      {"output 64", [] { InterfaceConfig s; s.outputLength = 64; return s; }()},
      {"no input", [] { InterfaceConfig s; s.inputLength = 0; return s; }()},
      {"no output", [] { InterfaceConfig s; s.outputLength = 0; return s; }()},
      {"both 1", [] { InterfaceConfig s; s.inputLength = 1; s.outputLength = 1; return s; }()},
      {"no preparsed data", [] { InterfaceConfig s; s.preparsedFails = true; return s; }()},
      {"caps fail", [] { InterfaceConfig s; s.capsFail = true; return s; }()},
      {"cannot be opened", [] { InterfaceConfig s; s.openFault = sim::OpenFault::kAlways; return s; }()},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Unit& unit = Add(c.config);
    DeviceLink link;
    EXPECT_FALSE(link.Open(unit.path.c_str()));
    // Counted while link still exists, so Open itself must have released what it took, not the
    // destructor.
    EXPECT_EQ(standin::OpenHandleCount(), 0u) << "a refused open kept something";
    EXPECT_FALSE(link.Exchange(command, reply));
    EXPECT_TRUE(unit.writes.empty());
  }
}

TEST_F(DeviceLinkTest, CloseIsHarmlessWhenClosedAndReleasesAnOpenLink) {
  DeviceLink never;
  never.Close();
  never.Close();

  sim::Unit& unit = Add(InterfaceConfig{});
  DeviceLink link;
  ASSERT_TRUE(link.Open(unit.path.c_str()));
  // Gives the zero after Close its meaning: there were handles to release.
  EXPECT_GT(standin::OpenHandleCount(), 0u);
  link.Close();
  EXPECT_EQ(standin::OpenHandleCount(), 0u);
  link.Close();
  EXPECT_FALSE(link.Exchange(command, reply));

  // Close leaves the object reusable, so the same link opens the unit again.
  ASSERT_TRUE(link.Open(unit.path.c_str()));
  EXPECT_TRUE(link.Exchange(command, reply));
}

}  // namespace
}  // namespace portpoll
