// The counting mode: each program's runs of kFewerExchanges and
// kMoreExchanges, each between two markers, so that the instruction counter
// of the VM (bench/qemu) tells what an exchange costs, its start-up taken
// out; on a unit of each kind of UnitKind in turn.
#pragma once

#include "bench_options.h"

constexpr long kFewerExchanges = 1000;
constexpr long kMoreExchanges = 3000;

// Plugs a unit of each kind, one after the other, and on each says
// "count KIND NAME N" before each marked run, o.count times over; false,
// said why, when a unit cannot be plugged.
bool CountOnEachUnit(const Options& o);
