#include "in_syscall.h"

#include <sys/syscall.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace rig::process {

InSyscall SyscallOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  InSyscall in;
  std::string argument;
  if (!(file >> in.number >> argument)) return {};
  in.firstArgument = std::strtol(argument.c_str(), nullptr, 16);
  return in;
}

bool IsPoll(long number) {
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

}  // namespace rig::process
