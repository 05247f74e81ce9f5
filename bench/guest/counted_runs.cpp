#include "counted_runs.h"

#include <sched.h>

#include <string>

#include "say.h"
#include "timed_run.h"

UnitAnswersFirst::UnitAnswersFirst() {
  const sched_param first{1};
  if (sched_setscheduler(0, SCHED_FIFO, &first) != 0) Say("error", "no real-time policy");
}

UnitAnswersFirst::~UnitAnswersFirst() {
  const sched_param normal{0};
  sched_setscheduler(0, SCHED_OTHER, &normal);
}

void CountRuns(const std::vector<Poller>& pollers, int repetitions,
               rig::emulator::EmulatedUnit& unit) {
  for (int i = 0; i < repetitions; ++i) {
    for (const Poller& poller : pollers) {
      for (const long n : {kFewerExchanges, kMoreExchanges}) {
        Say("count", poller.name + " " + std::to_string(n));
        TimedRun(poller.command(n), n, unit, true);
      }
    }
  }
}
