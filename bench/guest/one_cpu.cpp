/*
 * Narrows the affinity mask of the calling thread (pid 0) to CPU 0.
 */
#include "one_cpu.h"

#include <sched.h>

void StayOnOneCpu() {
  constexpr int kCpu = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(kCpu, &set);
  sched_setaffinity(0, sizeof(set), &set);
}
