// The comparison itself: every poller in turns, round after round.
#pragma once

#include <vector>

#include "bench_options.h"
#include "emulated_unit.h"
#include "pollers.h"

// A warm-up run of each, then o.rounds rounds, each starting with another
// program, so that none has a slow moment of the host to itself. Says, per
// poller and per round, its steady exchanges per second ("rate NAME"), the
// ms that its first exchanges took beyond that rate and its start-up
// ("settling NAME") and, but for the Windows ones, its CPU time per
// exchange: "cpu", "user" and "system", in µs.
void RunRounds(const std::vector<Poller>& pollers, const Options& o,
               rig::emulator::EmulatedUnit& unit);
