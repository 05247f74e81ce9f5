#include "rounds.h"

#include <algorithm>
#include <map>
#include <string>

#include "round_summary.h"
#include "say.h"
#include "timed_run.h"

void RunRounds(const std::vector<Poller>& pollers, const Options& o,
               rig::emulator::EmulatedUnit& unit) {
  // The first run of each warms the VM's translation caches; one round, the
  // smoke's, is no measurement to warm up for.
  if (o.rounds > 1) {
    for (const Poller& poller : pollers) TimedRun(poller.command(o.exchanges), o.exchanges, unit);
  }
  std::map<std::string, std::vector<double>> rates, user, system, settling;
  // The steady rate is taken between a run of a tenth of the exchanges and
  // the full run, so that neither start-up nor what the first exchanges cost
  // beyond it counts; a run of none tells the latter.
  const long few = std::max(1L, o.exchanges / 10);
  const double counted = static_cast<double>(o.exchanges - few);
  const auto perExchange = [counted](double busy, double shorter) {
    return (busy - shorter) * 1e6 / counted;
  };
  for (int round = 0; round < o.rounds; ++round) {
    for (std::size_t k = 0; k < pollers.size(); ++k) {
      const Poller& poller = pollers[(k + static_cast<std::size_t>(round)) % pollers.size()];
      const rig::process::ChildResult idle = TimedRun(poller.command(0), 0, unit);
      const rig::process::ChildResult shorter = TimedRun(poller.command(few), few, unit);
      const rig::process::ChildResult busy =
          TimedRun(poller.command(o.exchanges), o.exchanges, unit);
      const double rate = counted / (busy.seconds - shorter.seconds);
      rates[poller.name].push_back(rate);
      settling[poller.name].push_back(
          (shorter.seconds - idle.seconds - static_cast<double>(few) / rate) * 1e3);
      user[poller.name].push_back(perExchange(busy.userSeconds, shorter.userSeconds));
      system[poller.name].push_back(perExchange(busy.systemSeconds, shorter.systemSeconds));
    }
  }
  for (const Poller& poller : pollers) {
    const std::string& name = poller.name;
    Say("rate " + name, Summary(rates[name]));
    Say("settling " + name, Summary(settling[name]));
    if (poller.windows) continue;
    std::vector<double> cpu;
    for (std::size_t i = 0; i < user[name].size(); ++i) {
      cpu.push_back(user[name][i] + system[name][i]);
    }
    Say("cpu " + name, Summary(cpu));
    Say("user " + name, Summary(user[name]));
    Say("system " + name, Summary(system[name]));
  }
}
