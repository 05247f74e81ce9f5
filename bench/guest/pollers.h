// The programs compared on the unit, each as the command of a run of n
// exchanges.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench_options.h"
#include "guest_command.h"

struct Poller {
  std::string name;
  std::function<Command(long n)> command;
  // Under Wine: its rate only, as wineserver and Wine's device host, which
  // do a share of each exchange, are no children of the run.
  bool windows = false;
  // Whether strace counts its calls; a run that only moves between CPUs
  // makes the same calls.
  bool traced = true;
};

// portpoll (with its lines on /dev/null and, once more, into a pipe), the
// hidapi poller and the bare loop, the last two also with bounded reads,
// the bare loop once more writing converted lines; all on the unit's node.
// portpoll, both ways, and the bare loop with bounded reads run once more
// free to move to the VM's other CPU, away from the unit's thread
// ("NAME@any").
std::vector<Poller> LinuxPollers(const Options& o, const std::string& node);

// portpoll's run of n cycles, its lines on /dev/null.
Command PortpollCommand(const Options& o, long n);
