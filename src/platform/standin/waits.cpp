#include "waits.h"

#include <poll.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace standin {
namespace {

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

using Clock = std::chrono::steady_clock;

// The queued APC. Lock-free atomics, so that a signal handler may queue it.
std::atomic<PAPCFUNC> queuedApc{nullptr};
std::atomic<ULONG_PTR> queuedApcData{0};
static_assert(std::atomic<PAPCFUNC>::is_always_lock_free &&
                  std::atomic<ULONG_PTR>::is_always_lock_free,
              "an APC is queued from signal handlers");

bool RunQueuedApc() {
  const ULONG_PTR data = queuedApcData.load();
  const PAPCFUNC function = queuedApc.exchange(nullptr);
  if (!function) return false;
  function(data);
  return true;
}

}  // namespace

// All signals stay blocked but in ppoll, so that a signal whose handler
// queues an APC either comes before the check or ends the ppoll.
Woken WaitFor(int fd, DWORD milliseconds, bool alertable) {
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  const Clock::time_point start = Clock::now();
  Woken woken = Woken::kTimedOut;
  for (;;) {
    if (alertable && RunQueuedApc()) {
      woken = Woken::kAlerted;
      break;
    }
    timespec left{};
    if (milliseconds != INFINITE) {
      const auto rest = std::chrono::milliseconds(milliseconds) - (Clock::now() - start);
      if (rest.count() < 0) break;
      const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(rest).count();
      left.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
      left.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    }
    pollfd watched = {fd, POLLIN, 0};
    const int ready = ppoll(&watched, fd >= 0 ? 1 : 0,
                            milliseconds == INFINITE ? nullptr : &left, &previous);
    if (ready == 0) break;
    // A descriptor in error is ready too: its read tells what went wrong.
    if (ready > 0 || errno != EINTR) {
      woken = Woken::kReady;
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return woken;
}

}  // namespace standin

DWORD SleepEx(DWORD milliseconds, BOOL alertable) {
  const bool alerted = standin::WaitFor(-1, milliseconds, alertable != FALSE) ==
                       standin::Woken::kAlerted;
  return alerted ? WAIT_IO_COMPLETION : 0;
}

DWORD QueueUserAPC(PAPCFUNC function, HANDLE thread, ULONG_PTR data) {
  if (!function || thread != standin::kCurrentThread) return 0;
  standin::queuedApcData.store(data);
  standin::queuedApc.store(function);
  return 1;
}

HANDLE GetCurrentThread() { return standin::kCurrentThread; }

DWORD GetTickCount() {
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                standin::Clock::now().time_since_epoch())
                                .count());
}
