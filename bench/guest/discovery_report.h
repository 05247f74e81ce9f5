// What other HID devices beside the unit cost portpoll's discovery.
#pragma once

#include "bench_options.h"
#include "emulated_unit.h"

// portpoll's run of 0 cycles (discovery, open, close) with the unit alone,
// then with o.others HID devices of another vendor beside it: says
// "discovery seconds ALONE WITH N", each the median of a few runs.
void ReportDiscovery(const Options& o, rig::emulator::EmulatedUnit& unit);
