#include "counted_runs.h"

#include <string>

#include "say.h"
#include "timed_run.h"

void CountRuns(const std::vector<Poller>& pollers, int repetitions,
               vmunit::EmulatedUnit& unit) {
  for (int i = 0; i < repetitions; ++i) {
    for (const Poller& poller : pollers) {
      for (const long n : {kFewerExchanges, kMoreExchanges}) {
        Say("count", poller.name + " " + std::to_string(n));
        TimedRun(poller.command(n), n, unit, true);
      }
    }
  }
}
