/*
 * Maps a command onto the options of a child process, waits for the child to end, and folds the
 * ways it can end into one integer, which Ended turns into words.
 */
#include "guest_process.h"

#include <chrono>

#include "child.h"

int Run(const Command& command, CpuTimes& cpu, bool quiet) {
  rig::process::ChildOptions options;
  options.environment = command.environment;
  options.in = rig::process::Stream::kDiscard;
  // Captured, the lines are read as they come, as a reader of a pipe would.
  options.out = command.output == Output::kPipe ? rig::process::Stream::kCapture : rig::process::Stream::kDiscard;
  options.err = quiet ? rig::process::Stream::kDiscard : rig::process::Stream::kInherit;
  options.limit = std::chrono::seconds(kRunLimitSeconds);
  const rig::process::ChildResult ran = rig::process::RunChild(command.arguments, options);
  cpu = {ran.userSeconds, ran.systemSeconds};
  // Tested first, so that a child stopped at the limit is reported as such, whatever signal it
  // also carries.
  if (ran.timedOut) return kKilledAtLimit;
  if (!ran.started) return 127;
  // A child ended by SIGKILL, signal 9, gives 137.
  return ran.termSignal != 0 ? 128 + ran.termSignal : ran.exitCode;
}

std::string Ended(int code) {
  return code == kKilledAtLimit
             ? "was killed at " + std::to_string(kRunLimitSeconds) + " s (before the time scale)"
             : "exited " + std::to_string(code);
}
