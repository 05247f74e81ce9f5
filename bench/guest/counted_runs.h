// The counting mode: each program's runs of kFewer and kMore exchanges,
// each between two markers, so that the instruction counter of the VM
// (bench/qemu) tells what an exchange costs, its start-up taken out.
#pragma once

#include <vector>

#include "emulated_unit.h"
#include "pollers.h"

constexpr long kFewerExchanges = 1000;
constexpr long kMoreExchanges = 3000;

// Says "count NAME N" before each marked run, repetitions times over.
void CountRuns(const std::vector<Poller>& pollers, int repetitions,
               vmunit::EmulatedUnit& unit);
