// Which system call a process waits in, as /proc/PID/syscall tells: for a
// test that acts on a run once it waits where the test wants it.
#pragma once

#include <sys/types.h>

namespace rig::process {

struct InSyscall {
  long number = -1;  // -1 while it runs, or once it has gone
  long firstArgument = -1;
  long thirdArgument = -1;
};

InSyscall SyscallOf(pid_t pid);

// Whether it is poll or ppoll, where a program waits for a descriptor.
bool IsPoll(long number);

// Whether it waits on its standard output: in a write to it, or in a poll
// without a time limit (ppoll's third argument), as a program waits for
// room in a pipe or socket (the waits for a unit always have one).
bool WaitsOnOutput(const InSyscall& in);

}  // namespace rig::process
