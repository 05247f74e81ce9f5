// Interrupts of a run: Ctrl-C, Ctrl-Break and a closed console on Windows;
// SIGINT, SIGTERM and SIGHUP elsewhere. Caught, an interrupt is only
// recorded, and cuts short the wait the run may be in (a read, a pause,
// room in a full pipe or socket on POSIX); the run ends at its next safe
// point, between two texts. On Windows, a
// run that does not reach it within half a second, as when its write
// waits for a reader, is ended then, its buffered text lost.
#pragma once

namespace portpoll {

// Called once at start, before anything is written.
void CatchInterrupts();

bool Interrupted();

// Sends on every whole text written so far, then ends the process as an
// interrupted program does: by the signal itself, or on Windows with the
// exit code of a Ctrl-C.
[[noreturn]] void EndInterrupted();

}  // namespace portpoll
