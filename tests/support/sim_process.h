// Runs portpoll-sim as a process with a scenario, arguments and a locale,
// and collects its exact output bytes and exit code.
#pragma once

#include <string>
#include <vector>

namespace portpoll {

struct SimOutcome {
  std::string out;
  std::string err;
  int exitCode = -1;  // -1 when it did not exit normally
};

SimOutcome RunSim(const std::string& scenario, const std::vector<std::string>& arguments,
                  const std::string& locale = "C.UTF-8");

}  // namespace portpoll
