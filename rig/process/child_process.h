// Runs a program as a child process under a time limit and tells how it
// ended: its exit code or the signal that ended it, its output and error
// streams apart, and the CPU time it used. A run that outlives its limit is
// killed with its process group, and its note says so and what it was
// waiting for.
#pragma once

#include <string>
#include <vector>

#include "child.h"

namespace rig::process {

// Starts the command as a Child, reads its captured streams and waits.
ChildResult RunChild(const std::vector<std::string>& command, const ChildOptions& options);

}  // namespace rig::process
