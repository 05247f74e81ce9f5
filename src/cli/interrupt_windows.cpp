#include <atomic>
#include <cstdio>

#include "interrupt.h"
#include "platform_calls.h"

namespace portpoll {
namespace {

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
  // The main thread ends the process at its next safe point; returning
  // would let a closing console end it first.
  Sleep(INFINITE);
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
  std::fflush(stdout);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace portpoll
