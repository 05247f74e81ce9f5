// The run after the command line: find, check, open, poll, release.
#pragma once

#include "run_outcome.h"
#include "run_settings.h"

namespace portpoll {

// kCompleted after a complete run and its teardown; kUnitNotFound or
// kCommunicationFailed, with its text written, or kOutputFailed or
// kInterrupted, as soon as the run cannot go on. Those return without the
// teardown: the process ends next, leaving what the run holds to the
// operating system.
RunOutcome RunPolling(const RunSettings& settings);

}  // namespace portpoll
