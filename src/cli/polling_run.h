// The run after the command line: find, check, open, poll, release.
#pragma once

#include "run_settings.h"

namespace portpoll {

// Ends the process: 0 after a complete run, 1 when a selected unit is
// missing or cannot be opened, 2 when an exchange fails (see run_end.h for
// interrupts and failed output).
[[noreturn]] void RunPolling(const RunSettings& settings);

}  // namespace portpoll
