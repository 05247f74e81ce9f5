// The program between its entry's set-up and the end of the process.
#pragma once

#include <optional>

#include "run_outcome.h"
#include "run_settings.h"

namespace portpoll {

// Runs the settings that the command line gave, or, without any, writes
// that the slot number was too high.
RunOutcome RunProgram(const std::optional<RunSettings>& settings);

}  // namespace portpoll
