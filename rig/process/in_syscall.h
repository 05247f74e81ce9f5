// Which system call a process waits in, as /proc/PID/syscall tells: for a
// test that acts on a run once it waits where the test wants it.
#pragma once

#include <sys/types.h>

namespace rig::process {

struct InSyscall {
  long number = -1;  // -1 while it runs, or once it has gone
  long firstArgument = -1;
};

InSyscall SyscallOf(pid_t pid);

// Whether it is poll or ppoll, where a program waits for a descriptor.
bool IsPoll(long number);

}  // namespace rig::process
