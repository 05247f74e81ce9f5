#include "rounds.h"

#include <map>
#include <string>

#include "round_summary.h"
#include "say.h"
#include "timed_run.h"

void RunRounds(const std::vector<Poller>& pollers, const Options& o,
               vmunit::EmulatedUnit& unit) {
  // The first run of each warms the VM's translation caches.
  for (const Poller& poller : pollers) TimedRun(poller.command(o.exchanges), o.exchanges, unit);
  std::map<std::string, std::vector<double>> rates, user, system;
  const double exchanges = static_cast<double>(o.exchanges);
  const auto perExchange = [exchanges](double busy, double idle) {
    return (busy - idle) * 1e6 / exchanges;
  };
  for (int round = 0; round < o.rounds; ++round) {
    for (std::size_t k = 0; k < pollers.size(); ++k) {
      const Poller& poller = pollers[(k + static_cast<std::size_t>(round)) % pollers.size()];
      const RunTimes idle = TimedRun(poller.command(0), 0, unit);
      const RunTimes busy = TimedRun(poller.command(o.exchanges), o.exchanges, unit);
      rates[poller.name].push_back(exchanges / (busy.seconds - idle.seconds));
      user[poller.name].push_back(perExchange(busy.cpu.userSeconds, idle.cpu.userSeconds));
      system[poller.name].push_back(perExchange(busy.cpu.systemSeconds, idle.cpu.systemSeconds));
    }
  }
  for (const Poller& poller : pollers) {
    const std::string& name = poller.name;
    Say("rate " + name, Summary(rates[name]));
    if (poller.windows) continue;
    std::vector<double> cpu;
    for (std::size_t i = 0; i < user[name].size(); ++i) cpu.push_back(user[name][i] + system[name][i]);
    Say("cpu " + name, Summary(cpu));
    Say("user " + name, Summary(user[name]));
    Say("system " + name, Summary(system[name]));
  }
}
