// portpoll-sim: the program on the interfaces of PORTPOLL_SIM_SCENARIO, or
// on two units.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "entry_posix.h"
#include "scenario.h"

int main(int argc, char** argv) {
  static sim::SimHost host;
  const char* text = std::getenv("PORTPOLL_SIM_SCENARIO");
  std::string error;
  if (!sim::LoadScenario(text ? text : sim::kDefaultScenario, host, error)) {
    // Nothing is left to tell of a failed write to the error stream.
    (void)std::fprintf(stderr, "portpoll-sim: PORTPOLL_SIM_SCENARIO: cannot read '%s'\n",
                       error.c_str());
    return 64;
  }
  standin::UseHost(&host);
  portpoll::RunPosixMain(argc, argv);
}
