// A run of a poller that must answer for every exchange it was asked for.
#pragma once

#include "child.h"
#include "emulated_unit.h"
#include "guest_command.h"

// The run, with its wall and CPU time; exits the guest program when the run
// fails or the unit did not answer exactly n poll commands. Marked: between
// two markers of the instruction counter (instruction_marker.h), and said
// with its context switches and those of the unit's thread: "switches
// PROGRAM_SLEPT PROGRAM_PREEMPTED UNIT_SLEPT UNIT_PREEMPTED".
rig::process::ChildResult TimedRun(const Command& command, long n,
                                   rig::emulator::EmulatedUnit& unit, bool marked = false);
