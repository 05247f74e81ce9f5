// Every end of the program but a crash goes through here, from its entry.
#pragma once

#include "run_outcome.h"

namespace portpoll {

// Ends the process with the outcome's exit code, after the buffered texts
// have gone out; as interrupted when an interrupt came, whatever the
// outcome, and with kOutputFailed's code instead of kCompleted's when
// standard output could not take every text.
[[noreturn]] void EndRun(RunOutcome outcome);

}  // namespace portpoll
