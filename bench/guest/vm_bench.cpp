// The guest program of the VM comparison. Plugs one emulated unit, then runs
// portpoll, the hidapi poller and the bare loop on it in turns, each for the
// same number of exchanges, and prints on the console, per program, the
// exchanges per second, the CPU time per exchange and the system calls per
// exchange. The Windows portpoll.exe and the hidapi poller built for
// Windows, when given, run under Wine in the same turns. With --count it
// runs the counting mode instead (counted_runs.h).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_options.h"
#include "counted_runs.h"
#include "discovery_report.h"
#include "emulated_unit.h"
#include "endpoint_intervals.h"
#include "instruction_marker.h"
#include "one_cpu.h"
#include "pollers.h"
#include "rounds.h"
#include "say.h"
#include "syscall_report.h"
#include "wine_pollers.h"

int main(int argc, char** argv) {
  Options o;
  if (!ReadOptions(argc, argv, o)) {
    PrintUsage(argv[0]);
    return 2;
  }
  // Before the unit's thread starts: it and every poller inherit the CPU.
  StayOnOneCpu();
  if (o.count > 0) {
    PrepareMarkers();
    if (!CountOnEachUnit(o)) return 1;
    Say("counted", "repetitions " + std::to_string(o.count));
    return 0;
  }
  rig::emulator::DeviceConfig config;
  config.transport = o.transport;
  rig::emulator::EmulatedUnit unit{config};
  std::string error;
  if (!unit.Plug(error)) {
    Say("error", error);
    return 1;
  }
  const std::string& node = unit.NodePath();
  if (o.transport == rig::emulator::Transport::kUsbGadget) SayEndpointIntervals(node);
  std::vector<Poller> pollers = LinuxPollers(o, node);
  std::unique_ptr<rig::wine::WineSession> wine;
  for (Poller& poller : WinePollers(o, wine, error)) pollers.push_back(std::move(poller));
  if (!error.empty()) {
    Say("error", error);
    return 1;
  }

  RunRounds(pollers, o, unit);
  for (const Poller& poller : pollers) {
    if (!poller.windows && poller.traced) ReportSyscalls(poller, o, unit);
  }
  if (o.others > 0) ReportDiscovery(o, unit);
  Say("exchanges", std::to_string(o.exchanges) + " rounds " + std::to_string(o.rounds) +
                       " traced " + std::to_string(o.traced));
  return 0;
}
