// Runs of portpoll-sim whose unit sends its reports at set times after the
// command: an answer counts when it came by the exchange's limit, whatever
// other reports came before or after it; a unit that floods reports is
// read for the queued reads' span at most; and a run stopped past the limit
// still reads the reports that came meanwhile. Times are after the command
// reached the unit; each case outside the limit has a margin that the
// machine's time scale widens, so that no scheduling decides it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "device_link.h"
#include "read_all.h"
#include "run_texts.h"
#include "sim_process.h"
#include "time_scale.h"

namespace blackbox {
namespace {

using rig::process::Scaled;
using std::chrono::milliseconds;

std::string Ms(milliseconds ms) { return std::to_string(ms.count()); }

TEST(Limit, AnAnswerCountsByTheLimitWhateverElseComes) {
  const milliseconds limit{portpoll::kReadTimeoutMs};
  // Past the limit, a flood of reports is read this long at most.
  const milliseconds bound = limit + milliseconds(portpoll::kQueuedReadsMs);
  // After the limit by far more than the stand-in's tick (a few ms) or a
  // run held up a while by a busy machine.
  const std::string justLate = Ms(limit + Scaled(milliseconds(50)));
  const std::string late = Ms(bound + Scaled(milliseconds(100)));
  const std::string early = Ms(limit - Scaled(milliseconds(100)));
  const std::string answered = support::Count(1) + "0,0,01,00\n";
  const std::string failed = support::Count(1) + support::Failed(0);
  const struct {
    const char* name;
    std::string sends;
    bool stopped;  // from 0.5 s after the run's start to 2.2 s
    const std::string& out;
  } cases[] = {
      {"the answer before the limit", "answer@" + early, false, answered},
      {"the answer at the limit", "answer@" + Ms(limit), false, answered},
      {"the answer just after the limit", "answer@" + justLate, false, failed},
      {"another report before the answer", "other@500,answer@" + early, false, answered},
      {"a run of others before the answer",
       "other@" + Ms(limit / 2) + ".." + Ms(limit / 2 + milliseconds(150)) + "/10,answer@" + early,
       false, answered},
      {"others after the answer", "answer@" + early + ",other@" + early + ".." + late + "/5", false,
       answered},
      {"another report just before the limit, the answer just after",
       "other@" + Ms(limit - milliseconds(1)) + ",answer@" + justLate, false, failed},
      {"a run of others across the limit, the answer just after",
       "other@" + early + ".." + justLate + "/10,answer@" + justLate, false, failed},
      {"a unit that floods others, no answer", "other@0..3000/1", false, failed},
      {"a unit that floods others, the answer late", "other@0..3000/1,answer@" + late, false,
       failed},
      {"a unit that floods others, the answer in time", "other@0..3000/1,answer@" + early, false,
       answered},
      {"stopped past the limit, the answer queued", "answer@800", true, answered},
      {"stopped past the limit, one other queued ahead", "other@800,answer@800", true, answered},
      {"stopped past the limit, three others queued ahead", "other@800..802/1,answer@803", true,
       answered},
      // Once continued, the wait it was stopped in is over: a report that
      // comes then is not waited for.
      {"stopped past the limit, the answer after the continue", "answer@2500", true, failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": sends=" + c.sends);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    bool asleep = true;
    const auto started = std::chrono::steady_clock::now();
    double resumed = 0;
    const auto stop = [&](pid_t pid) {
      asleep = support::WaitUntilAsleep(pid, std::chrono::seconds(20));
      std::this_thread::sleep_until(started + milliseconds(500));
      kill(pid, SIGSTOP);
      std::this_thread::sleep_until(started + milliseconds(2200));
      resumed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      kill(pid, SIGCONT);
    };
    const rig::process::ChildResult outcome =
        support::RunSimInto(fileno(file), "unit sends=" + c.sends, {"/c1"},
                            c.stopped ? std::function<void(pid_t)>(stop) : nullptr);
    const std::string out = support::ReadAll(file);
    std::fclose(file);
    EXPECT_TRUE(asleep) << "the run never got to its wait";
    EXPECT_EQ(outcome.exitCode, &c.out == &answered ? 0 : 2);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(outcome.err, "");
    // Loose: the exit code decides. No run ends before its limit or its
    // stop, nor long after either.
    const double ended = outcome.seconds;
    const double from = c.stopped ? resumed : 1.0;
    EXPECT_GE(ended, c.stopped || &c.out != &answered ? from - 0.02 : 0.0);
    EXPECT_LT(ended, from + 0.5 * rig::process::TimeScale());
  }
}

}  // namespace
}  // namespace blackbox
