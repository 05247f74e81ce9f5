// The calls of standin_synchapi.h: events, which pending reads signal, the
// waits on them, and the one thread's APCs.
#include <time.h>

#include <cstdint>
#include <memory>

#include "standin_state.h"
#include "standin_synchapi.h"
#include "waits.h"

namespace {

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

}  // namespace

using namespace standin;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES /*security*/, BOOL manualReset, BOOL initialState,
                    LPCWSTR name) {
  if (name) return Fail(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
  return Keep(Kind::kEvent, std::make_unique<Event>(manualReset != FALSE, initialState != FALSE));
}

DWORD WaitForSingleObjectEx(HANDLE object, DWORD milliseconds, BOOL alertable) {
  Event* event = FindEvent(object);
  if (!event) return Fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
  if (!event->signalled) {
    // With one thread, only the read it belongs to can signal the event.
    OpenDevice* reading = event->reader;
    if (reading && reading->pending.operation && reading->pending.operation->hEvent == object) {
      const DWORD result = WaitForRead(*reading, milliseconds, alertable != FALSE);
      if (result != WAIT_OBJECT_0) return result;
    } else {
      return SleepEx(milliseconds, alertable) == WAIT_IO_COMPLETION ? WAIT_IO_COMPLETION
                                                                    : WAIT_TIMEOUT;
    }
  }
  if (!event->manualReset) event->signalled = false;
  return WAIT_OBJECT_0;
}

DWORD SleepEx(DWORD milliseconds, BOOL alertable) {
  WaitLimit limit(milliseconds);
  return WaitFor(-1, limit, alertable != FALSE) == Woken::kAlerted ? WAIT_IO_COMPLETION : 0;
}

DWORD QueueUserAPC(PAPCFUNC function, HANDLE thread, ULONG_PTR data) {
  if (!function || thread != kCurrentThread) return 0;
  QueueApc(function, data);
  return 1;
}

HANDLE GetCurrentThread() { return kCurrentThread; }

// The coarse clock, of the tick's resolution as on Windows, is read without
// a system call on any clock source.
DWORD GetTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
