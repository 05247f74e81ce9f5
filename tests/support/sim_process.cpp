#include "sim_process.h"

#include <sys/syscall.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "child_process.h"

namespace portpoll {
namespace {

using Clock = std::chrono::steady_clock;

SimOutcome Run(rig::ChildOptions options, const std::string& scenario,
               const std::vector<std::string>& arguments, const std::string& locale,
               const std::vector<std::string>& wrapper = {}) {
  options.environment = {"LC_ALL=" + locale, "PORTPOLL_SIM_SCENARIO=" + scenario};
  // Sanitizer builds pass their settings on to the child. A wrapper that
  // preloads a library (stdbuf) puts it before the sanitizer's runtime.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) {
      std::string setting = std::string(name) + "=" + value;
      if (!wrapper.empty() && setting.rfind("ASAN", 0) == 0) setting += ":verify_asan_link_order=0";
      options.environment.push_back(setting);
    }
  }
  options.limit = kRunTimeLimit;
  std::vector<std::string> command = wrapper;
  command.push_back(PORTPOLL_SIM);
  command.insert(command.end(), arguments.begin(), arguments.end());
  const rig::ChildResult ran = rig::RunChild(command, options);
  SimOutcome outcome;
  outcome.out = ran.out;
  outcome.err = ran.started ? ran.err : ran.note;
  outcome.exitCode = ran.exitCode;
  outcome.termSignal = ran.termSignal;
  outcome.timedOut = ran.timedOut;
  return outcome;
}

bool IsPoll(long number, long) {
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

bool IsOutputWrite(long number, long fd) { return number == SYS_write && fd == 1; }

// Waits until the system call the process is in, with its first argument,
// is one that in says.
bool WaitUntilIn(pid_t pid, bool (*in)(long, long), std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  while (Clock::now() < deadline) {
    std::ifstream syscall(path);
    long number = -1;
    std::string first;
    if (syscall >> number >> first && in(number, std::strtol(first.c_str(), nullptr, 16))) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

SimOutcome RunSim(const std::string& scenario, const std::vector<std::string>& arguments,
                  const std::string& locale) {
  return Run({}, scenario, arguments, locale);
}

SimOutcome RunSimInto(int outFd, const std::string& scenario,
                      const std::vector<std::string>& arguments,
                      const std::function<void(pid_t)>& meanwhile) {
  rig::ChildOptions options;
  options.outFd = outFd;
  options.meanwhile = meanwhile;
  return Run(options, scenario, arguments, "C.UTF-8");
}

SimOutcome RunSimWrapped(const std::vector<std::string>& wrapper, int outFd,
                         const std::string& scenario, const std::vector<std::string>& arguments,
                         const std::function<void(pid_t)>& meanwhile) {
  rig::ChildOptions options;
  options.outFd = outFd;
  options.meanwhile = meanwhile;
  return Run(options, scenario, arguments, "C.UTF-8", wrapper);
}

bool WaitUntilAsleep(pid_t pid, std::chrono::milliseconds limit) {
  return WaitUntilIn(pid, IsPoll, limit);
}

bool WaitUntilWritingOutput(pid_t pid, std::chrono::milliseconds limit) {
  return WaitUntilIn(pid, IsOutputWrite, limit);
}

}  // namespace portpoll
