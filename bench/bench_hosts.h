// The two hosts the in-process figures are taken on: the scripted units of
// portpoll-sim, and echoing units that cost next to nothing.
#pragma once

#include "echo_host.h"
#include "host.h"
#include "sim_host.h"

namespace bench {

enum class HostKind { kSim, kEcho };

class BenchHost {
 public:
  // Interfaces of another vendor first, then the units.
  BenchHost(HostKind kind, int units, int others = 0);

  standin::Host& host();
  // The simulation keeps every report written to it for tests to look into;
  // a long benchmark drops that log now and then, with its timing paused.
  void DropSimulationLog();

 private:
  HostKind kind_;
  sim::SimHost sim_;
  EchoHost echo_;
};

// How many timed iterations may pass between two drops of the log: rarely
// enough that pausing the timing costs nothing worth counting.
constexpr int kIterationsPerLogDrop = 1 << 16;

}  // namespace bench
