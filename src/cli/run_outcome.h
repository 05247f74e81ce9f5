// How a run of the program ends; each end but an interrupt is the exit
// code it has. The program's exit codes are named here and nowhere else.
#pragma once

namespace portpoll {

enum class RunOutcome : int {
  kCompleted = 0,
  // A "/s" number of kMaxDevices or more.
  kSlotOutOfRange = 1,
  // Too few units for the selected slots, or one that cannot be opened.
  kUnitNotFound = 1,
  // An exchange failed, or its unit did not answer in time.
  kCommunicationFailed = 2,
  // Standard output could not be written; no text says so, as the output
  // is what failed.
  kOutputFailed = 3,
  // Cut short by an interrupt, which ends the process by its own means
  // instead of a code (interrupt.h).
  kInterrupted = -1,
};

}  // namespace portpoll
