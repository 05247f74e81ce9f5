#include "timed_run.h"

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "instruction_marker.h"
#include "say.h"

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

RunTimes TimedRun(const Command& command, long n, rig::emulator::EmulatedUnit& unit, bool marked) {
  const std::uint32_t before = unit.Exchanges();
  if (marked) MarkOrExit();
  const double start = Now();
  CpuTimes cpu;
  const int code = Run(command, cpu);
  const double seconds = Now() - start;
  if (marked) MarkOrExit();
  // The unit counts an answer just after sending it, so the poller may have
  // ended before the count of its last exchange.
  long answered = static_cast<long>(unit.Exchanges() - before);
  for (int wait = 0; answered < n && wait < 100; ++wait) {
    usleep(10000);
    answered = static_cast<long>(unit.Exchanges() - before);
  }
  if (code != 0 || answered != n) {
    std::string call;
    for (const std::string& word : command.arguments) call += (call.empty() ? "" : " ") + word;
    Say("error", call + " " + Ended(code) + " after " + std::to_string(answered) + " of " +
                     std::to_string(n) + " exchanges");
    std::exit(1);
  }
  return {seconds, cpu};
}
