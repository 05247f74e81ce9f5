#include "run_end.h"

#include <cstdio>
#include <cstdlib>

#include "interrupt.h"

namespace portpoll {

void EndRun(RunOutcome outcome) {
  if (outcome == RunOutcome::kInterrupted || Interrupted()) EndInterrupted();
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  // A failure of the run keeps its own code; only success turns into 3.
  if (!written && outcome == RunOutcome::kCompleted) outcome = RunOutcome::kOutputFailed;
  std::exit(static_cast<int>(outcome));
}

}  // namespace portpoll
