// The counting mode: each program's runs of kFewerExchanges and
// kMoreExchanges,
// each between two markers, so that the instruction counter of the VM
// (bench/qemu) tells what an exchange costs, its start-up taken out.
#pragma once

#include <vector>

#include "emulated_unit.h"
#include "pollers.h"

constexpr long kFewerExchanges = 1000;
constexpr long kMoreExchanges = 3000;

// While one lives, threads that this thread starts run under a real-time
// policy: the unit's thread, so made, answers a command as soon as it is
// written, ahead of the program that wrote it, as a unit answers beside the
// host. Otherwise the scheduler takes one of two orders per run, and the
// kernel's count per exchange moves by thousands with it.
class UnitAnswersFirst {
 public:
  UnitAnswersFirst();
  ~UnitAnswersFirst();
  UnitAnswersFirst(const UnitAnswersFirst&) = delete;
  UnitAnswersFirst& operator=(const UnitAnswersFirst&) = delete;
};

// Says "count NAME N" before each marked run, repetitions times over.
void CountRuns(const std::vector<Poller>& pollers, int repetitions,
               rig::emulator::EmulatedUnit& unit);
