// Runs of portpoll-sim whose standard output cannot take what is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sim_process.h"

namespace portpoll {
namespace {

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
    const SimOutcome outcome = RunSimInto(full, c.scenario, c.arguments);
    close(full);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(outcome.err, "");
  }
}

}  // namespace
}  // namespace portpoll
