#include "timed_run.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "instruction_marker.h"
#include "say.h"

rig::process::ChildResult TimedRun(const Command& command, long n,
                                   rig::emulator::EmulatedUnit& unit, bool marked) {
  const std::uint32_t before = unit.Exchanges();
  // The unit thread's switches are read outside the marks, so that reading
  // them is not counted.
  rig::process::ContextSwitches unitBefore;
  if (marked) {
    unitBefore = rig::process::ThreadSwitches(unit.ServerThread());
    MarkOrExit();
  }
  const rig::process::ChildResult ran = rig::process::RunChild(command.arguments, command.options);
  if (marked) {
    MarkOrExit();
    const rig::process::ContextSwitches unitAfter =
        rig::process::ThreadSwitches(unit.ServerThread());
    Say("switches", std::to_string(ran.switches.voluntary) + " " +
                        std::to_string(ran.switches.involuntary) + " " +
                        std::to_string(unitAfter.voluntary - unitBefore.voluntary) + " " +
                        std::to_string(unitAfter.involuntary - unitBefore.involuntary));
  }
  // The unit counts an answer just after sending it, so the poller may have
  // ended before the count of its last exchange.
  long answered = static_cast<long>(unit.Exchanges() - before);
  for (int wait = 0; answered < n && wait < 100; ++wait) {
    usleep(10000);
    answered = static_cast<long>(unit.Exchanges() - before);
  }
  if (ran.exitCode != 0 || answered != n) {
    Say("error", ran.command + ": " + ran.Ended() + " after " + std::to_string(answered) + " of " +
                     std::to_string(n) + " exchanges");
    std::exit(1);
  }
  return ran;
}
