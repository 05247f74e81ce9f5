/*
 * Asks process 1 for a marker by SIGUSR1 and waits for the same signal in answer; PrepareMarkers
 * has to run before the first MarkOrExit.
 */
#include "instruction_marker.h"

#include <signal.h>
#include <time.h>

#include <cstdlib>

#include "say.h"

namespace {

sigset_t Answer() {
  sigset_t answer;
  sigemptyset(&answer);
  sigaddset(&answer, SIGUSR1);
  return answer;
}

}  // namespace

void PrepareMarkers() {
  const sigset_t answer = Answer();
  // Unblocked, the answer would end the process by its default action; blocked, it stays pending
  // until sigtimedwait takes it.
  sigprocmask(SIG_BLOCK, &answer, nullptr);
}

void MarkOrExit() {
  const sigset_t answer = Answer();
  const timespec limit{10, 0};
  siginfo_t from{};
  bool marked = kill(1, SIGUSR1) == 0;
  // A SIGUSR1 from another sender is skipped and starts a new wait of 10 seconds.
  while (marked && sigtimedwait(&answer, &from, &limit) == SIGUSR1 && from.si_pid != 1) {
  }
  if (!marked || from.si_pid != 1) {
    Say("error", "/init did not execute the instruction counter's marker");
    std::exit(1);
  }
}
