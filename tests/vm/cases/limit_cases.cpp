#include "limit_cases.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>

#include "device_link.h"
#include "time_scale.h"
#include "wait_until.h"

namespace vmcases {
namespace {

using rig::process::Scaled;
using milliseconds = std::chrono::milliseconds;
using unitmodel::TimedReport;
using Schedule = std::vector<TimedReport>;

Schedule Answer(milliseconds at) { return {{at, true}}; }
// Other reports from one time to another, so far apart.
Schedule Others(milliseconds from, milliseconds to, milliseconds gap = milliseconds(10)) {
  Schedule others;
  for (milliseconds at = from; at <= to; at += gap) others.push_back({at, false});
  return others;
}
// Both in order of time.
Schedule Both(Schedule first, const Schedule& second) {
  first.insert(first.end(), second.begin(), second.end());
  std::stable_sort(first.begin(), first.end(),
                   [](const TimedReport& a, const TimedReport& b) { return a.after < b.after; });
  return first;
}

// The schedules, with times after the command reached the unit: inside the
// limit by a margin that covers the way of the command to the unit and of
// a report back (several ms through Wine), or outside it by a margin, and
// outside the span of the queued reads too for a unit that sends report
// after report, so that no scheduling decides a case.
void ReportsAtSetTimes(const Context& context, Outcome& outcome) {
  const milliseconds limit{portpoll::kReadTimeoutMs};
  const milliseconds early = limit - Scaled(milliseconds(100));
  const milliseconds justLate = limit + Scaled(milliseconds(50));
  const milliseconds late =
      limit + milliseconds(portpoll::kQueuedReadsMs) + Scaled(milliseconds(100));
  const struct {
    const char* name;
    Schedule sends;
    bool answered;
    bool stopped;  // 0.2 s after the command, for 2 s
  } cases[] = {
      {"the answer before the limit", Answer(early), true, false},
      {"the answer just after the limit", Answer(justLate), false, false},
      {"another report, then the answer", Both(Others(limit / 2, limit / 2), Answer(early)), true,
       false},
      {"a run of others, then the answer",
       Both(Others(early - milliseconds(160), early - milliseconds(10)), Answer(early)), true,
       false},
      {"the answer, then others past the limit", Both(Answer(early), Others(early, late)), true,
       false},
      {"another report before the limit, the answer just after",
       Both(Others(early, early), Answer(justLate)), false, false},
      {"a run of others across the limit, the answer late", Both(Others(early, late), Answer(late)),
       false, false},
      {"others every 10 ms, no answer", Others(milliseconds(0), late + milliseconds(300)), false,
       false},
      {"others every 10 ms, the answer late",
       Both(Others(milliseconds(0), late + milliseconds(300)), Answer(late)), false, false},
      {"others every 10 ms, the answer in time",
       Both(Others(milliseconds(0), late + milliseconds(300)), Answer(early)), true, false},
      {"stopped past the limit, the answer queued", Answer(milliseconds(800)), true, true},
      {"stopped past the limit, three others queued ahead",
       Both(Others(milliseconds(800), milliseconds(802), milliseconds(1)),
            Answer(milliseconds(803))),
       true, true},
      {"stopped past the limit, the answer after the continue", Answer(milliseconds(2600)), false,
       true},
  };
  // Unit 0 answers at once, so that Wine's warm-up has its answer.
  Units units = Make({Unit(0x0120, 0x01, 0xA0), Unit(0x0121, 0x80, 0x3C)});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome);
  rig::emulator::EmulatedUnit& unit = *units[1];
  for (const auto& c : cases) {
    unit.ResetCounts();
    unit.SetSchedule(c.sends);
    double resumedAfter = 0;
    const auto stop = [&](pid_t pid) {
      const auto asked = [&unit] { return unit.OutputReports() >= 1; };
      if (!rig::process::WaitUntil(asked, std::chrono::seconds(60), milliseconds(5))) return;
      const auto at = unit.LastCommandAt();
      std::this_thread::sleep_until(at + milliseconds(200));
      kill(-pid, SIGSTOP);
      std::this_thread::sleep_until(at + milliseconds(2200));
      resumedAfter = 2.2;
      kill(-pid, SIGCONT);
    };
    session.ExpectRun({"/s1", "/c1"},
                      c.answered ? Texts({CountText(2)}) + Lines({"0,1,80,3c"})
                                 : Texts({CountText(2), CommunicationErrorText(1)}),
                      c.answered ? 0 : 2, "ja_JP.UTF-8",
                      c.stopped ? std::function<void(pid_t)>(stop) : nullptr);
    const std::chrono::duration<double> ended =
        std::chrono::steady_clock::now() - unit.LastCommandAt();
    std::printf("  seen: %s: ended %.3f s after the command\n", c.name, ended.count());
    // Loose, and only to show that the schedule held: the exit code decides.
    const auto answer = std::find_if(c.sends.begin(), c.sends.end(),
                                     [](const TimedReport& report) { return report.answer; });
    const double from = c.stopped    ? resumedAfter
                        : c.answered ? std::chrono::duration<double>(answer->after).count()
                                     : 0.9;
    const double slack = rig::process::TimeScale() * (context.target.Windows() ? 5.0 : 1.0);
    outcome.Expect(
        ended.count() >= from && ended.count() < (c.stopped ? 2.2 : 1.0) + slack,
        std::string(c.name) + ": ended " + std::to_string(ended.count()) + " s after the command");
    outcome.Expect(!c.stopped || resumedAfter > 0, std::string(c.name) + ": never stopped");
    // The reports of this schedule are all sent before the next run opens
    // the unit, so that none reaches it.
    std::this_thread::sleep_until(unit.LastCommandAt() + c.sends.back().after + milliseconds(100));
  }
}

// Windows only: how long Wine takes to read a report already queued, for
// each report of a queue with one other report ahead of the answer, three,
// and sixteen: the figures behind reading no more than the queue past the
// limit.
void QueuedReadTimes(const Context& context, Outcome& outcome) {
  constexpr int kOthers[] = {1, 3, 16};
  Units units = Make({Unit(0x0120, 0x01, 0xA0)});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome, static_cast<int>(std::size(kOthers)));
  if (!session.Ready()) return;
  // Built beside the warm-up.
  const std::string& warmUp = context.target.hidWarmUp;
  std::string probe =
      "Z:" + warmUp.substr(0, warmUp.rfind('/') + 1) + "portpoll_hand_over_probe.exe";
  std::replace(probe.begin(), probe.end(), '/', '\\');
  std::string folder;
  for (int others : kOthers) {
    const milliseconds last{10 + others - 1};
    units[0]->SetSchedule(
        Both(Others(milliseconds(10), last, milliseconds(1)), Answer(last + milliseconds(1))));
    const rig::process::ChildResult run = session.RunBatch("@" + probe + "\n", "C.UTF-8", folder);
    std::printf("  seen: %d others ahead: %s", others, run.out.c_str());
    outcome.Expect(run.exitCode == 0, "the probe: " + run.Describe());
  }
}

}  // namespace

std::vector<Case> LimitCases(const Target& target) {
  std::vector<Case> cases = {
      {"reports at set times: the answer counts by the limit, whatever else comes",
       ReportsAtSetTimes}};
  if (target.Windows()) {
    cases.push_back({"the time Wine takes to read a report already queued", QueuedReadTimes});
  }
  return cases;
}

}  // namespace vmcases
