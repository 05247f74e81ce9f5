// The one setting that the harness's time limits follow: PORTPOLL_TIME_SCALE,
// a factor of 1 or more that rig/process/time-scale measures from the CPUs
// the machine gives the run. A limit is written for a VM with a CPU to
// itself for each of its vCPUs and multiplied by the factor; without the
// variable it is 1.
#pragma once

#include <chrono>
#include <string>

namespace rig::process {

double TimeScale();

std::chrono::milliseconds Scaled(std::chrono::milliseconds base);

// "60 s (30 s x 2.0)", or "30 s" at a factor of 1: for a note on a limit.
std::string DescribeLimit(std::chrono::milliseconds base);

}  // namespace rig::process
