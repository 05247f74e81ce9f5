/*
 * Starts portpoll-sim as a child process with a small, fixed environment and watches from outside
 * what it is blocked in. RunSim, RunSimInto and RunSimWrapped differ in the options and wrapper
 * they prepare; Run turns these into the final command line and hands it to RunChild. The two
 * waits sample the system call of a running pid, so they fit into the meanwhile callback, which is
 * given one.
 */
#include "sim_process.h"

#include <unistd.h>

#include <cstdlib>

#include "child.h"
#include "in_syscall.h"
#include "wait_until.h"

namespace support {
namespace {

rig::process::ChildResult Run(rig::process::ChildOptions options, const std::string& scenario,
                              const std::vector<std::string>& arguments, const std::string& locale,
                              const std::vector<std::string>& wrapper = {}) {
  // The assignment replaces what options.environment held, so the child gets these two settings
  // and what is added below, and entries set by a caller would be lost.
  options.environment = {"LC_ALL=" + locale, "PORTPOLL_SIM_SCENARIO=" + scenario};
  // Sanitizer builds pass their settings on to the child. A wrapper that
  // preloads a library (stdbuf) puts it before the sanitizer's runtime.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) {
      std::string setting = std::string(name) + "=" + value;
      // rfind at position 0 is a prefix test that picks ASAN_OPTIONS and passes UBSAN_OPTIONS by.
      // Under a wrapper, ASAN_OPTIONS=a=1 goes on as ASAN_OPTIONS=a=1:verify_asan_link_order=0.
      if (!wrapper.empty() && setting.rfind("ASAN", 0) == 0) setting += ":verify_asan_link_order=0";
      options.environment.push_back(setting);
    }
  }
  options.limit = kRunTimeLimit;
  // The wrapper comes first, as it is the program that is started and takes the rest as its
  // arguments.
  std::vector<std::string> command = wrapper;
  command.push_back(PORTPOLL_SIM);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return rig::process::RunChild(command, options);
}

}  // namespace

rig::process::ChildResult RunSim(const std::string& scenario,
                                 const std::vector<std::string>& arguments,
                                 const std::string& locale) {
  return Run({}, scenario, arguments, locale);
}

rig::process::ChildResult RunSimInto(int outFd, const std::string& scenario,
                                     const std::vector<std::string>& arguments,
                                     const std::function<void(pid_t)>& meanwhile) {
  rig::process::ChildOptions options;
  options.outFd = outFd;
  options.meanwhile = meanwhile;
  return Run(options, scenario, arguments, "C.UTF-8");
}

rig::process::ChildResult RunSimWrapped(const std::vector<std::string>& wrapper, int outFd,
                                        const std::string& scenario,
                                        const std::vector<std::string>& arguments,
                                        const std::function<void(pid_t)>& meanwhile) {
  rig::process::ChildOptions options;
  options.outFd = outFd;
  options.meanwhile = meanwhile;
  return Run(options, scenario, arguments, "C.UTF-8", wrapper);
}

bool WaitUntilAsleep(pid_t pid, std::chrono::milliseconds limit) {
  return rig::process::WaitUntil(
      [pid] { return rig::process::IsPoll(rig::process::SyscallOf(pid).number); }, limit);
}

bool WaitUntilWritingOutput(pid_t pid, std::chrono::milliseconds limit) {
  return rig::process::WaitUntil(
      [pid] { return rig::process::WaitsOnOutput(rig::process::SyscallOf(pid)); }, limit);
}

}  // namespace support
