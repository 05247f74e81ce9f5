// A run of a poller that must answer for every exchange it was asked for.
#pragma once

#include "emulated_unit.h"
#include "guest_process.h"

struct RunTimes {
  double seconds;
  CpuTimes cpu;
};

// Wall and CPU time of one run; exits the guest program when the run fails
// or the unit did not answer exactly n poll commands. Marked: between two
// markers of the instruction counter (instruction_marker.h).
RunTimes TimedRun(const Command& command, long n, rig::emulator::EmulatedUnit& unit,
                  bool marked = false);
