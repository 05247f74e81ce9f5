// Runs of portpoll-sim stopped by SIGSTOP in the wait for an answer and
// continued two seconds later, past the exchange's one-second limit: the
// reports that came meanwhile are still read, so a unit that answered keeps
// its run, and one that did not still fails it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "read_all.h"
#include "run_texts.h"
#include "sim_process.h"

namespace blackbox {
namespace {

using support::Count;
using support::Failed;
using support::ReadAll;
using support::RunSimInto;
using support::WaitUntilAsleep;

TEST(Stop, PastTheLimitKeepsAUnitThatAnsweredMeanwhile) {
  const struct {
    const char* name;
    std::string scenario;
    std::string out;
    int exitCode;
  } cases[] = {
      {"the answer alone", "unit delay=800", Count(1) + "0,0,01,00\n1,0,02,01\n", 0},
      {"another report ahead of the answer", "unit stale=1 delay=800",
       Count(1) + "0,0,01,00\n1,0,02,01\n", 0},
      {"three reports ahead of the answer", "unit stale=3 delay=800",
       Count(1) + "0,0,01,00\n1,0,02,01\n", 0},
      {"a silent unit", "unit fault=silent@1", Count(1) + Failed(0), 2},
      // One every 10 ms, so that two hundred wait when the run goes on.
      {"a unit that sends only other reports", "unit fault=stale-only@1", Count(1) + Failed(0), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    bool asleep = false;
    const rig::process::ChildResult outcome =
        RunSimInto(fileno(file), c.scenario, {"/c2"}, [&](pid_t pid) {
          asleep = WaitUntilAsleep(pid, std::chrono::seconds(20));
          kill(pid, SIGSTOP);
          sleep(2);
          kill(pid, SIGCONT);
        });
    const std::string out = ReadAll(file);
    std::fclose(file);
    EXPECT_TRUE(asleep) << "the run never got to its wait";
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
}

}  // namespace
}  // namespace blackbox
