#include "waits.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "deadline.h"

namespace standin {
namespace {

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

// The queued APC. Lock-free atomics, so that a signal handler may queue it.
std::atomic<PAPCFUNC> queuedApc{nullptr};
std::atomic<ULONG_PTR> queuedApcData{0};
// A byte in this pipe wakes the alertable wait that polls its read end, so
// that an APC queued just before the poll is not missed.
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};
static_assert(std::atomic<PAPCFUNC>::is_always_lock_free &&
                  std::atomic<ULONG_PTR>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "an APC is queued from signal handlers");

// Made by the first alertable wait; an APC queued before it is seen by the
// check that follows.
int WakeFd() {
  if (wakeRead.load() < 0) {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
    wakeWrite.store(ends[1]);
    wakeRead.store(ends[0]);
  }
  return wakeRead.load();
}

bool RunQueuedApc() {
  const ULONG_PTR data = queuedApcData.load();
  const PAPCFUNC function = queuedApc.exchange(nullptr);
  if (!function) return false;
  char drained[16];
  while (read(wakeRead.load(), drained, sizeof drained) > 0) {
  }
  function(data);
  return true;
}

int PollTimeout(DWORD milliseconds) {
  if (milliseconds == INFINITE) return -1;
  return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

}  // namespace

Woken WaitFor(int fd, DWORD milliseconds, bool alertable) {
  const int wake = alertable ? WakeFd() : -1;
  platform::Deadline limit(GetTickCount, milliseconds);
  // Only a wait that a signal stops but that must go on reads the clock.
  if (!alertable) limit.Start();
  DWORD left = milliseconds;
  for (;;) {
    if (alertable && RunQueuedApc()) return Woken::kAlerted;
    pollfd watched[] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    const int ready = poll(watched, 2, PollTimeout(left));
    if (ready == 0) return Woken::kTimedOut;
    if (ready > 0) {
      // A descriptor in error is ready too: its read tells what went wrong.
      if (watched[0].revents) return Woken::kReady;
      continue;  // the wake-up: the check above runs the APC
    }
    if (errno != EINTR) return Woken::kReady;
    if (alertable) {
      RunQueuedApc();
      return Woken::kAlerted;
    }
    left = limit.RemainingMs();
    if (left == 0) return Woken::kTimedOut;
  }
}

}  // namespace standin

DWORD SleepEx(DWORD milliseconds, BOOL alertable) {
  const bool alerted = standin::WaitFor(-1, milliseconds, alertable != FALSE) ==
                       standin::Woken::kAlerted;
  return alerted ? WAIT_IO_COMPLETION : 0;
}

DWORD QueueUserAPC(PAPCFUNC function, HANDLE thread, ULONG_PTR data) {
  if (!function || thread != standin::kCurrentThread) return 0;
  const int savedErrno = errno;
  standin::queuedApcData.store(data);
  standin::queuedApc.store(function);
  const int wake = standin::wakeWrite.load();
  const char byte = 1;
  if (wake >= 0 && write(wake, &byte, 1) < 0) {
    // A full pipe already holds a wake-up.
  }
  errno = savedErrno;
  return 1;
}

HANDLE GetCurrentThread() { return standin::kCurrentThread; }

// The coarse clock, of the tick's resolution as on Windows, is read without
// a system call on any clock source.
DWORD GetTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
