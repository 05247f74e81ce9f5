// System calls per exchange of a poller, counted by strace in the guest.
#pragma once

#include "bench_options.h"
#include "emulated_unit.h"
#include "pollers.h"

// Says "syscalls NAME TOTAL name=per-exchange ...": the calls of a run of
// o.traced exchanges less those of a run of none, per exchange.
void ReportSyscalls(const Poller& poller, const Options& o, rig::emulator::EmulatedUnit& unit);
