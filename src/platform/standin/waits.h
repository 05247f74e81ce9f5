// The stand-in's one way to sleep: for a descriptor, for a time, or until
// an APC queued to the thread has run.
#pragma once

#include "standin_calls.h"

namespace standin {

enum class Woken { kReady, kTimedOut, kAlerted };

// Waits up to milliseconds (INFINITE: without end) for fd, unless -1, to
// turn readable. An alertable wait ends once a queued APC has run, or a
// signal handler, which is this system's kind of APC.
Woken WaitFor(int fd, DWORD milliseconds, bool alertable);

}  // namespace standin
