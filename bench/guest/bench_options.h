// The guest program's command line.
#pragma once

#include <string>

#include "emulated_unit.h"

struct Options {
  std::string portpoll, hidapi, bare, strace;
  long exchanges = 2000;
  int rounds = 15;
  // Fewer exchanges suffice under strace: the calls per exchange are fixed.
  long traced = 2000;
  rig::emulator::Transport transport = rig::emulator::Transport::kUhid;
  // HID devices of another vendor plugged beside the unit for the time of
  // portpoll's discovery; 0: none.
  int others = 0;
  // Repetitions of the counting mode, which runs instead of the rounds
  // when the VM runs under the instruction counter; 0: rounds as usual.
  int count = 0;
  // For each Windows build: portpoll.exe, the hidapi poller beside it and
  // their Wine loader; and the prefix made on the host. None: no Windows runs.
  std::string exeX64, hidapiX64, wineX64, exeX86, hidapiX86, wineX86, prefix;
};

// Whether the arguments make a complete set of options.
bool ReadOptions(int argc, char** argv, Options& o);

void PrintUsage(const char* program);
