#include <atomic>

#include "interrupt.h"
#include "platform_calls.h"
#include "text_blocks.h"

namespace portpoll {
namespace {

// How long the main thread has to reach its next safe point and end the
// process itself, which takes milliseconds while the output takes what it
// is given; short enough to count as at once for whoever pressed the key.
constexpr DWORD kMainThreadGraceMs = 500;

std::atomic<bool> caught{false};
HANDLE mainThread = nullptr;

void CALLBACK WakeUp(ULONG_PTR) {}

// Runs in a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  caught.store(true);
  QueueUserAPC(WakeUp, mainThread, 0);
  // The main thread ends the process at its next safe point, which ends
  // this thread too; returning would let a closing console end it first.
  Sleep(kMainThreadGraceMs);
  // Still here: the main thread waits in a write that nobody takes. Not
  // ExitProcess, which would wait as long: the C runtime's detach flushes
  // standard output under the stream's lock, which the main thread holds
  // in that write. TerminateProcess runs nothing of the process, so it
  // cannot wait; what the runtime still buffers is lost, what the output
  // took stays.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void CatchInterrupts() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool Interrupted() { return caught.load(); }

void EndInterrupted() {
  // The run ends with the Ctrl-C code however the flush went.
  (void)FlushText();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace portpoll
