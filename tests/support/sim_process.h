// Runs portpoll-sim as a process with a scenario, arguments and a locale,
// and collects its exact output bytes and how it ended. Every run is under
// a time limit: one that outlives it is killed, and says so.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "child.h"

namespace support {

// Before the machine's time scale (PORTPOLL_TIME_SCALE).
constexpr std::chrono::seconds kRunTimeLimit{60};

rig::process::ChildResult RunSim(const std::string& scenario,
                                 const std::vector<std::string>& arguments,
                                 const std::string& locale = "C.UTF-8");

// The same with standard output going to outFd (a file, /dev/full, a pipe
// no one reads); out is left empty. meanwhile, if given, runs once the
// process has started, with its id.
rig::process::ChildResult RunSimInto(int outFd, const std::string& scenario,
                                     const std::vector<std::string>& arguments,
                                     const std::function<void(pid_t)>& meanwhile = {});

// The same with the command under a wrapper, such as {"/usr/bin/stdbuf", "-oL"},
// that runs it in its own process (a path: there is no PATH).
rig::process::ChildResult RunSimWrapped(const std::vector<std::string>& wrapper, int outFd,
                                        const std::string& scenario,
                                        const std::vector<std::string>& arguments,
                                        const std::function<void(pid_t)>& meanwhile);

// Waits until the process sleeps in poll (or ppoll), where portpoll-sim
// waits for a report or pauses; false when it does not within limit
// (before the machine's time scale).
bool WaitUntilAsleep(pid_t pid, std::chrono::milliseconds limit);

// The same for a write to standard output or the wait for room in it,
// where a run waits for an output that takes nothing.
bool WaitUntilWritingOutput(pid_t pid, std::chrono::milliseconds limit);

}  // namespace support
