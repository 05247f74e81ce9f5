/*
 * Translates a Command into the options of a child process, and the child's result into a single
 * exit code that Ended can put into words.
 */
#include "guest_process.h"

#include <chrono>

#include "child_process.h"

int Run(const Command& command, CpuTimes& cpu, bool quiet) {
  rig::ChildOptions options;
  options.environment = command.environment;
  options.in = rig::Stream::kDiscard;
  // Captured, the lines are read as they come, as a reader of a pipe would.
  options.out = command.output == Output::kPipe ? rig::Stream::kCapture : rig::Stream::kDiscard;
  options.err = quiet ? rig::Stream::kDiscard : rig::Stream::kInherit;
  options.limit = std::chrono::seconds(kRunLimitSeconds);
  const rig::ChildResult ran = rig::RunChild(command.arguments, options);
  // Set before the failure checks, so the caller gets the times of a failed run too.
  cpu = {ran.userSeconds, ran.systemSeconds};
  // The time limit is tested first, so a run stopped by it gives kKilledAtLimit whatever signal
  // ended it. 127 is the shell's code for a command not found, and a death by signal 9 gives 137.
  if (ran.timedOut) return kKilledAtLimit;
  if (!ran.started) return 127;
  return ran.termSignal != 0 ? 128 + ran.termSignal : ran.exitCode;
}

std::string Ended(int code) {
  return code == kKilledAtLimit
             ? "was killed at " + std::to_string(kRunLimitSeconds) + " s (before the time scale)"
             : "exited " + std::to_string(code);
}
