// The comparison itself: every poller in turns, round after round.
#pragma once

#include <vector>

#include "bench_options.h"
#include "emulated_unit.h"
#include "pollers.h"

// A warm-up run of each, then o.rounds rounds, each starting with another
// program, so that none has a slow moment of the host to itself. Says, per
// poller and per round, its exchanges per second ("rate NAME") and, but for
// the Windows ones, its CPU time per exchange: "cpu", "user" and "system",
// in µs. A run of 0 exchanges beside each run is taken off both, so that
// starting the program does not count.
void RunRounds(const std::vector<Poller>& pollers, const Options& o,
               vmunit::EmulatedUnit& unit);
