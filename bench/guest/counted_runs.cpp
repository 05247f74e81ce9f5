#include "counted_runs.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "emulated_unit.h"
#include "pollers.h"
#include "say.h"
#include "timed_run.h"

namespace {

// How the unit's thread answers a command. Real-time, it answers as soon as
// the command is written, inside the program's write; under the normal
// policy the scheduler picks the order of the two threads; a unit on a bus
// answers at the earliest a frame after the command, 1 ms at full speed.
// With the guest's clock on its instructions and no sleep, the emulator's
// 1 ms costs the idle time's instructions only.
struct UnitKind {
  const char* name;
  bool realTime;
  std::chrono::microseconds delay;
};

constexpr UnitKind kUnitKinds[] = {{"realtime", true, std::chrono::microseconds(0)},
                                   {"normal", false, std::chrono::microseconds(0)},
                                   {"1ms", false, std::chrono::milliseconds(1)}};

// While one lives, threads that this thread starts run under a real-time
// policy.
class RealTimeThreads {
 public:
  RealTimeThreads() {
    const sched_param first{1};
    if (sched_setscheduler(0, SCHED_FIFO, &first) != 0) Say("error", "no real-time policy");
  }
  ~RealTimeThreads() {
    const sched_param normal{0};
    sched_setscheduler(0, SCHED_OTHER, &normal);
  }
  RealTimeThreads(const RealTimeThreads&) = delete;
  RealTimeThreads& operator=(const RealTimeThreads&) = delete;
};

// The pollers counted: those strace counts, less the ones that only change
// where the output goes; and the bounded bare loop twice more: waiting in
// portpoll's kind of wait, and with about as much user-space work as
// portpoll.
std::vector<Poller> Counted(const Options& o, const std::string& node) {
  std::vector<Poller> pollers = LinuxPollers(o, node);
  const auto uncounted = [](const Poller& poller) {
    return !poller.traced || poller.name == "portpoll>pipe" || poller.name == "bare+lines";
  };
  pollers.erase(std::remove_if(pollers.begin(), pollers.end(), uncounted), pollers.end());
  for (const char* mode : {"alertable", "work"}) {
    pollers.push_back({std::string("bare+") + mode, [&o, node, mode](long n) {
                         return Command({o.bare, node, std::to_string(n), mode});
                       }});
  }
  return pollers;
}

}  // namespace

bool CountOnEachUnit(const Options& o) {
  for (const UnitKind& kind : kUnitKinds) {
    rig::emulator::DeviceConfig config;
    config.transport = o.transport;
    config.answerDelay = kind.delay;
    rig::emulator::EmulatedUnit unit{config};
    std::string error;
    std::optional<RealTimeThreads> first;
    if (kind.realTime) first.emplace();
    const bool plugged = unit.Plug(error);
    first.reset();
    if (!plugged) {
      Say("error", error);
      return false;
    }
    const std::vector<Poller> pollers = Counted(o, unit.NodePath());
    // A first run of each, not counted: a program's first run in the boot
    // also reads its files into the page cache, which would come off its
    // count per exchange.
    for (const Poller& poller : pollers)
      TimedRun(poller.command(kFewerExchanges), kFewerExchanges, unit);
    for (int i = 0; i < o.count; ++i) {
      for (const Poller& poller : pollers) {
        for (const long n : {kFewerExchanges, kMoreExchanges}) {
          Say("count", std::string(kind.name) + " " + poller.name + " " + std::to_string(n));
          TimedRun(poller.command(n), n, unit, true);
        }
      }
    }
  }
  return true;
}
