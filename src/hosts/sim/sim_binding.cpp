// portpoll-sim's host: the interfaces of PORTPOLL_SIM_SCENARIO, or two units.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host.h"
#include "scenario.h"

namespace {

// Exits with status 64 on a bad scenario, so the program never runs with part of its interfaces.
void Load(sim::SimHost& host) {
  const char* text = std::getenv("PORTPOLL_SIM_SCENARIO");
  std::string error;
  if (!sim::LoadScenario(text ? text : sim::kDefaultScenario, host, error)) {
    std::fprintf(stderr, "portpoll-sim: PORTPOLL_SIM_SCENARIO: cannot read '%s'\n",
                 error.c_str());
    std::exit(64);
  }
}

}  // namespace

standin::Host& standin::DefaultHost() {
  static sim::SimHost host;
  // A static initialiser runs once, so the first call loads the scenario and later ones reuse the
  // same host.
  static const bool loaded = (Load(host), true);
  static_cast<void>(loaded);
  return host;
}
