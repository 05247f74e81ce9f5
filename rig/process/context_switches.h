// How often a thread or a process gave up the CPU: by sleeping (voluntary)
// or taken from it (involuntary). For a benchmark that tells the order the
// scheduler gave two threads.
#pragma once

#include <sys/types.h>

namespace rig::process {

struct ContextSwitches {
  long voluntary = 0;
  long involuntary = 0;
};

// A thread of this process, by its thread ID, as /proc says; none once it
// has gone.
ContextSwitches ThreadSwitches(pid_t tid);

}  // namespace rig::process
