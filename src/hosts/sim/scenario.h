// The scenario text that sets up portpoll-sim's simulated interfaces.
//
// One interface per line or per ';', with options after it:
//   unit [product=0121] [ports=HH,HH] [in=N] [out=N] [stale=N] [delay=MS]
//        [sends=answer@MS|other@MS|other@MS..MS/MS,...]
//        [open=discovery|run|always] [attributes=fail] [preparsed=fail]
//        [caps=fail] [detail=fail|size:N]
//        [fault=write|short-write|read|short-report|gone|silent|stale-only@N]
//   device VVVV:PPPP [options as for unit]
//   no-interface-set
// "unit" is vendor 1352, product 0120; numbers in hexadecimal are IDs and
// ports, the others decimal. '#' starts a comment. A fault hits the N-th
// poll exchange; silent (no answer) and stale-only (a report with another
// echo byte every 10 ms, never the answer) hold from the N-th on. sends
// sets when each report comes after each command: the answer, another
// report, or a run of others from one time to another, so many ms apart.
#pragma once

#include <string>

#include "sim_host.h"

namespace sim {

// The scenario used when none is given: two units.
extern const char kDefaultScenario[];

// Adds the scenario's interfaces to host; on a fault, false with the
// offending word in error.
bool LoadScenario(const std::string& text, SimHost& host, std::string& error);

}  // namespace sim
