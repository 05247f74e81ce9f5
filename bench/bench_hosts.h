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

 private:
  HostKind kind_;
  sim::SimHost sim_;
  EchoHost echo_;
};

}  // namespace bench
