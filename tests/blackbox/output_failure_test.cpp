// Runs of portpoll-sim whose standard output cannot take what is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "port_levels.h"
#include "run_texts.h"
#include "sim_process.h"

namespace blackbox {
namespace {

using support::Count;
using support::RunSimInto;
using support::RunSimWrapped;

// A run that would have succeeded ends with 3; a failed run keeps its code.
TEST(OutputFailure, TurnsSuccessInto3AndKeepsFailures) {
  const struct {
    const char* name;
    const char* scenario;
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {
      // Fits the buffer: the failure shows only at the end.
      {"a short run", "unit; unit", {"/s0", "/s1", "/c3"}, 3},
      // Fails at a write in the middle, and must stop there: the whole run
      // would outlast the time limit many times over.
      {"a long run", "unit; unit", {"/s0", "/s1", "/c2147483647"}, 3},
      {"a run that ends in not found", "unit; unit", {"/s3"}, 1},
      {"a slot of 4", "unit; unit", {"/s4"}, 1},
      {"a failed exchange", "unit fault=read@2", {"/c3"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const rig::process::ChildResult outcome = RunSimInto(full, c.scenario, c.arguments);
    close(full);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(outcome.err, "");
  }
}

// A pipe that the parent left non-blocking, one block big, read only once
// the run waits for room in it: the run waits for the reader instead of
// failing, and ends with 0 and every line; so too line by line, under
// stdbuf -oL as the guides give it.
TEST(OutputFailure, ANonBlockingPipeLosesNothing) {
  constexpr int kBlockSize = 4096;
  constexpr std::uint32_t kCycles = 3000;  // many blocks
  std::string expected = Count(1);
  for (std::uint32_t cycle = 0; cycle < kCycles; ++cycle) {
    char line[32];
    const std::uint8_t starts[2] = {0x01, 0x00};
    std::snprintf(line, sizeof line, "%u,0,%02x,%02x\n", cycle,
                  unitmodel::PortLevel(starts, 0, cycle), unitmodel::PortLevel(starts, 1, cycle));
    expected += line;
  }
  for (const std::vector<std::string>& wrapper :
       {std::vector<std::string>{}, std::vector<std::string>{"/usr/bin/stdbuf", "-oL"}}) {
    SCOPED_TRACE(wrapper.empty() ? "plain" : "stdbuf -oL");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETPIPE_SZ, kBlockSize), kBlockSize);
    std::string out;
    bool waited = false;
    const auto readUpTo = [&](std::size_t size) {
      char buffer[kBlockSize];
      for (int idle = 0; out.size() < size && idle < 200;) {
        pollfd readable{ends[0], POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0) {
          ++idle;
          continue;
        }
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
      }
    };
    const rig::process::ChildResult outcome =
        RunSimWrapped(wrapper, ends[1], "unit", {"/c" + std::to_string(kCycles)}, [&](pid_t pid) {
          waited = support::WaitUntilWritingOutput(pid, std::chrono::seconds(20));
          readUpTo(expected.size());
        });
    close(ends[1]);
    readUpTo(expected.size() + 1);
    close(ends[0]);
    EXPECT_TRUE(waited) << "the run never waited for room in the pipe";
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    const auto differs = std::mismatch(out.begin(), out.end(), expected.begin(), expected.end());
    EXPECT_TRUE(out == expected) << "got " << out.size() << " of " << expected.size()
                                 << " bytes, the same up to byte " << differs.first - out.begin();
  }
}

}  // namespace
}  // namespace blackbox
