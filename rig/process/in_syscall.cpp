/*
 * Reads a process's current system call from /proc and sorts it into the kinds of wait a caller
 * looks for.
 */
#include "in_syscall.h"

#include <sys/syscall.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace rig::process {

InSyscall SyscallOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  InSyscall in;
  std::string first, second, third;
  // A process on the CPU shows the word "running" in place of a number, so the read fails and all
  // fields stay -1.
  if (!(file >> in.number >> first)) return {};
  in.firstArgument = std::strtol(first.c_str(), nullptr, 16);
  if (file >> second >> third) in.thirdArgument = std::strtol(third.c_str(), nullptr, 16);
  return in;
}

bool IsPoll(long number) {
#ifdef SYS_poll
  // Some architectures have only ppoll.
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

bool WaitsOnOutput(const InSyscall& in) {
  return (in.number == SYS_write && in.firstArgument == 1) ||
         (in.number == SYS_ppoll && in.thirdArgument == 0);
}

}  // namespace rig::process
