// The stand-in's one way to sleep: for a descriptor, for a time, or until
// an APC queued to the thread has run. The calls of standin_fileapi.h and
// standin_synchapi.h wait through it.
#pragma once

#include <time.h>

#include "standin_synchapi.h"
#include "standin_windef.h"

namespace standin {

enum class Woken { kReady, kTimedOut, kAlerted };

// The time a wait has left, counted on the clock once UseClock has started
// it: WaitFor does, so that a wait stopped and continued ends when it
// would have. The kernel reads it as each wait starts, and writes nothing
// back.
class WaitLimit {
 public:
  explicit WaitLimit(DWORD milliseconds);

  bool Endless() const { return endless_; }
  // Whether it has run out, on the clock once UseClock has started it.
  bool Over() {
    if (clocked_) Settle();
    return Spent();
  }
  // Whether it had run out at the last look at the clock, or at its start.
  bool Spent() const { return !endless_ && left_.tv_sec == 0 && left_.tv_nsec == 0; }
  // Whether more than this many milliseconds are left.
  bool Exceeds(DWORD milliseconds);
  // From now on what is left is also counted on the clock.
  void UseClock();

 private:
  friend Woken WaitFor(int fd, WaitLimit& limit, bool alertable);
  void Settle();

  timespec left_;
  bool endless_;
  bool clocked_ = false;
  timespec end_{};
};

// Waits for fd, unless -1, to turn readable, up to what the limit has left,
// and leaves in it what is left then. An alertable wait ends once a queued
// APC has run, or a signal handler, which is this system's kind of APC.
Woken WaitFor(int fd, WaitLimit& limit, bool alertable);

// Runs the APC held for the thread, if any: whether one ran. What an
// alertable wait that does not sleep looks at first.
bool RunQueuedApc();

// Holds the APC for the next alertable wait, in place of any held before,
// and ends the alertable wait under way, if any. Safe in a signal handler.
void QueueApc(PAPCFUNC function, ULONG_PTR data);

}  // namespace standin
