// Runs of portpoll-sim whose standard output cannot take what is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sim_process.h"

namespace portpoll {
namespace {

TEST(OutputFailure, EndsWithExitCode3AndNoText) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      // Fits the buffer: the failure shows only at the end.
      {"a short run", {"/s0", "/s1", "/c3"}},
      // Fails at a write in the middle, and must stop there.
      {"a long run", {"/s0", "/s1", "/c100000000"}},
      {"a run that ends in not found", {"/s3"}},
      {"a slot of 4", {"/s4"}},
      {"a failed exchange", {"/c3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const std::string scenario =
        std::string(c.name) == "a failed exchange" ? "unit fault=read@2" : "unit; unit";
    const SimOutcome outcome = RunSimInto(full, scenario, c.arguments);
    close(full);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.err, "");
  }
}

}  // namespace
}  // namespace portpoll
