// Runs of portpoll-sim: exact output bytes and exit code of each outcome.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "port_levels.h"
#include "run_texts.h"
#include "sim_process.h"
#include "sim_row.h"

namespace blackbox {
namespace {

using support::Count;
using support::Failed;
using support::kNotFound;
using support::kTooMany;
using support::RunSim;
using support::RunSimWrapped;
using support::WaitUntilAsleep;

// Two units whose ports are easy to follow: unit 0 rotates 01, unit 1 counts from a0.
const std::string kTwo = "unit ports=01,00; unit ports=00,a0";
// The third unit begins at 10,f0, levels that neither unit of kTwo begins with, so a line of cycle
// 0 shows by its levels as well as its slot number which unit answered.
const std::string kThree = kTwo + "; unit ports=10,f0";

TEST(PortpollSim, WritesTheTextsAndExitCodesOfEachOutcome) {
  // clang-format off
  support::ExpectRuns({
      {"no unit", "", {}, kNotFound, 1},
      {"no device information set", "no-interface-set", {"/c3"}, kNotFound, 1},
      {"only other devices", "device 046d:c52b; device 1352:0122", {}, kNotFound, 1},
      {"two units, no options", kTwo, {}, Count(2), 0},
      {"two units, three cycles", kTwo, {"/c3"}, Count(2) + "0,0,01,00\n1,0,02,01\n2,0,04,02\n", 0},
      {"two units, both, two cycles", kTwo, {"/s0", "/s1", "/c2"},
       Count(2) + "0,0,01,00\n0,1,00,a0\n1,0,02,01\n1,1,00,a1\n", 0},
      {"slot 1 alone", kTwo, {"/s1", "/c1"}, Count(2) + "0,1,00,a0\n", 0},
      {"slots in any order", kThree, {"/s2", "/s0", "/c1"},
       Count(3) + "0,0,01,00\n0,2,10,f0\n", 0},
      {"three units, slot 3", kThree, {"/s3", "/c1"}, kNotFound, 1},
      {"the highest slot decides", kTwo, {"/s2", "/s0"}, kNotFound, 1},
      // The units past slot 0 would fail to open if they were opened.
      {"six units, slot 0 only",
       "unit; unit open=run; unit open=run; unit open=run; unit open=run; unit open=run",
       {"/c1"}, Count(6) + "0,0,01,00\n", 0},
      {"a selected unit that cannot be opened", kTwo + " open=run", {"/s1", "/c1"},
       Count(2) + kNotFound, 1},
      {"no cycles", kTwo, {"/c0", "/c-3"}, Count(2), 0},
      {"slot 4", kTwo, {"/s4"}, kTooMany, 1},
      {"slot 7 after a valid one", kTwo, {"/s1", "/s7", "/c5"}, kTooMany, 1},
      {"exchange fails on slot 2 in cycle 5", "unit; unit; unit fault=read@6",
       {"/s0", "/s1", "/s2", "/c10"},
       Count(3) +
           "0,0,01,00\n0,1,01,00\n0,2,01,00\n1,0,02,01\n1,1,02,01\n1,2,02,01\n"
           "2,0,04,02\n2,1,04,02\n2,2,04,02\n3,0,08,03\n3,1,08,03\n3,2,08,03\n"
           "4,0,10,04\n4,1,10,04\n4,2,10,04\n5,0,20,05\n5,1,20,05\n" + Failed(2),
       2},
      {"unit unplugged mid-run", "unit fault=gone@3", {"/c5"},
       Count(1) + "0,0,01,00\n1,0,02,01\n" + Failed(0), 2},
      {"stale reports before each answer", "unit stale=2 ports=0f,a0", {"/c2"},
       Count(1) + "0,0,0f,a0\n1,0,1e,a1\n", 0},
      {"a unit falls silent", kTwo + " fault=silent@2", {"/s0", "/s1", "/c3"},
       Count(2) + "0,0,01,00\n0,1,00,a0\n1,0,02,01\n" + Failed(1), 2},
      {"a unit sends only stale reports", "unit fault=stale-only@1", {"/c2"}, Count(1) + Failed(0),
       2},
      {"argument cut at an invalid sequence", kTwo, {"/c2\xff" "9"},
       Count(2) + "0,0,01,00\n1,0,02,01\n", 0},
      // The C locale cannot encode the Japanese texts: each stops there.
      {"C: no unit", "", {}, "USB-IO2", 1, "C"},
      {"C: slot 4", kTwo, {"/s4"}, "4", 1, "C"},
      {"C: lines after the count", kTwo, {"/c2"}, "USB-IO20,0,01,00\n1,0,02,01\n", 0, "C"},
      {"C: exchange fails", "unit fault=write@2", {"/c3"}, "USB-IO20,0,01,00\nUSB-IO2(0)", 2, "C"},
  });
  // clang-format on
}

// Far more than one block of output: no byte is lost, repeated or moved
// where the blocks end, the count text without its line break included.
TEST(PortpollSim, ALongRunWritesEveryLineAcrossTheBlocks) {
  constexpr int kCycles = 5000;
  const std::uint8_t starts[2][2] = {{0x01, 0x00}, {0x00, 0xa0}};
  std::string lines;
  for (std::uint32_t cycle = 0; cycle < kCycles; ++cycle) {
    for (int slot = 0; slot < 2; ++slot) {
      char line[32];
      std::snprintf(line, sizeof line, "%u,%d,%02x,%02x\n", cycle, slot,
                    unitmodel::PortLevel(starts[slot], 0, cycle),
                    unitmodel::PortLevel(starts[slot], 1, cycle));
      lines += line;
    }
  }
  for (const auto& [locale, count] :
       {std::pair<std::string, std::string>{"C.UTF-8", Count(2)}, {"C", "USB-IO2"}}) {
    SCOPED_TRACE(locale);
    const rig::process::ChildResult outcome =
        RunSim(kTwo, {"/s0", "/s1", "/c" + std::to_string(kCycles)}, locale);
    EXPECT_EQ(outcome.out, count + lines);
    EXPECT_EQ(outcome.exitCode, 0);
  }
}

// In the pause after the first cycle of a pipe: plain, its lines are held
// for the block; under stdbuf -oL, as the guides give it, each has gone.
TEST(PortpollSim, HoldsLinesForTheBlockUnlessStdbufSaysOtherwise) {
  const struct {
    std::vector<std::string> wrapper;
    std::string early;
    // clang-format off
  } cases[] = {
      {{}, ""},
      {{"/usr/bin/stdbuf", "-oL"}, Count(2) + "0,0,01,00\n0,1,00,a0\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wrapper.empty() ? "plain" : "stdbuf -oL");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    std::string early;
    bool asleep = false;
    const rig::process::ChildResult outcome =
        RunSimWrapped(c.wrapper, ends[1], kTwo, {"/s0", "/s1", "/c2", "/t600000"}, [&](pid_t pid) {
          asleep = WaitUntilAsleep(pid, std::chrono::seconds(20));
          char buffer[4096];
          for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) early.append(buffer, n);
          kill(pid, SIGTERM);
        });
    close(ends[0]);
    close(ends[1]);
    EXPECT_TRUE(asleep) << "the run never paused";
    EXPECT_EQ(early, c.early);
    EXPECT_EQ(outcome.termSignal, SIGTERM);
  }
}

TEST(PortpollSim, PausesAfterEveryCycleIncludingTheLast) {
  const auto start = std::chrono::steady_clock::now();
  const rig::process::ChildResult outcome = RunSim(kTwo, {"/c2", "/t150"});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.out, Count(2) + "0,0,01,00\n1,0,02,01\n");
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace blackbox
