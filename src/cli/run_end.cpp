#include "run_end.h"

#include <cstdlib>

#include "interrupt.h"
#include "text_blocks.h"

namespace portpoll {

void EndRun(RunOutcome outcome) {
  if (outcome == RunOutcome::kInterrupted || Interrupted()) EndInterrupted();
  const bool written = FlushText();
  // A failure of the run keeps its own code; only success turns into 3.
  if (!written && outcome == RunOutcome::kCompleted) outcome = RunOutcome::kOutputFailed;
  std::exit(static_cast<int>(outcome));
}

}  // namespace portpoll
