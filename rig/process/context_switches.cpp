/*
 * Picks the two context switch counts out of a thread's status file under /proc; a file that
 * cannot be opened leaves both at 0.
 */
#include "context_switches.h"

#include <fstream>
#include <string>

namespace rig::process {

ContextSwitches ThreadSwitches(pid_t tid) {
  ContextSwitches counted;
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  const std::string voluntary = "voluntary_ctxt_switches:";
  const std::string involuntary = "nonvoluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);) {
    // Matching at position 0 matters, since the involuntary key contains the voluntary one.
    if (line.rfind(voluntary, 0) == 0) counted.voluntary = std::stol(line.substr(voluntary.size()));
    if (line.rfind(involuntary, 0) == 0) {
      counted.involuntary = std::stol(line.substr(involuntary.size()));
    }
  }
  return counted;
}

}  // namespace rig::process
