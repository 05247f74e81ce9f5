#include "waits.h"

#include <poll.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace standin {
namespace {

constexpr long kNanosPerMs = 1000000;
constexpr long kNanosPerSecond = 1000000000;

// The queued APC. Lock-free atomics, so that a signal handler may queue it.
std::atomic<PAPCFUNC> queuedApc{nullptr};
std::atomic<ULONG_PTR> queuedApcData{0};
// The time left of the alertable wait about to start, if any. An APC queued
// after the wait's check and before its system call sets it to zero, so
// that the call returns at once: the kernel reads it only when the call
// starts, and a signal during the call ends the call.
std::atomic<timespec*> armedWait{nullptr};
static_assert(std::atomic<PAPCFUNC>::is_always_lock_free &&
                  std::atomic<ULONG_PTR>::is_always_lock_free &&
                  std::atomic<timespec*>::is_always_lock_free,
              "an APC is queued from signal handlers");

// The coarse clock, as GetTickCount's: the vDSO serves it on any clock
// source, where the precise one costs a system call on some. A wait's own
// span is the kernel's, exact; only a wait that goes on after a signal or
// a report passed over is a tick off at most.
timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now;
}

timespec Difference(const timespec& later, const timespec& earlier) {
  timespec span{later.tv_sec - earlier.tv_sec, later.tv_nsec - earlier.tv_nsec};
  if (span.tv_nsec < 0) {
    --span.tv_sec;
    span.tv_nsec += kNanosPerSecond;
  }
  if (span.tv_sec < 0) span = {};
  return span;
}

timespec Sum(const timespec& a, const timespec& b) {
  timespec sum{a.tv_sec + b.tv_sec, a.tv_nsec + b.tv_nsec};
  if (sum.tv_nsec >= kNanosPerSecond) {
    ++sum.tv_sec;
    sum.tv_nsec -= kNanosPerSecond;
  }
  return sum;
}

timespec Span(DWORD milliseconds) {
  return {static_cast<time_t>(milliseconds / 1000),
          static_cast<long>(milliseconds % 1000) * kNanosPerMs};
}

// The raw call, not libc's ppoll, which waits on a copy of the time left
// that an APC could not zero.
int PollUntil(pollfd* watched, nfds_t count, timespec* left) {
  return static_cast<int>(syscall(SYS_ppoll, watched, count, left, nullptr, 0));
}

// With a handler, a wait stopped (SIGSTOP, Ctrl-Z) comes back here once
// continued, where the kernel would restart it for the time it had left
// when it stopped: its end is a time, as on Windows, and the clock tells
// what is left. SA_RESTART keeps other calls going as without it.
void Continued(int) {}

// Once, before the first wait. What is left of a wait is read on the clock,
// never from the call, so the kernel is asked to leave the time it was
// given as it was: without that, each call would read its clock and write
// the time left back once more.
void SetUpWaits() {
  static const bool done = [] {
    const int current = personality(0xffffffff);
    if (current != -1) (void)personality(static_cast<unsigned long>(current) | STICKY_TIMEOUTS);
    struct sigaction action {};
    action.sa_handler = Continued;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGCONT, &action, nullptr) == 0;
  }();
  static_cast<void>(done);
}

}  // namespace

bool RunQueuedApc() {
  const ULONG_PTR data = queuedApcData.load(std::memory_order_relaxed);
  const PAPCFUNC function = queuedApc.exchange(nullptr, std::memory_order_relaxed);
  if (!function) return false;
  function(data);
  return true;
}

// An endless limit waits for years at a time: no call of the stand-in's
// lasts that long.
WaitLimit::WaitLimit(DWORD milliseconds)
    : left_(milliseconds == INFINITE ? timespec{INT_MAX, 0} : Span(milliseconds)),
      endless_(milliseconds == INFINITE) {}

void WaitLimit::Settle() {
  if (endless_) left_ = {INT_MAX, 0};
  else if (clocked_) left_ = Difference(end_, Now());
}

bool WaitLimit::Exceeds(DWORD milliseconds) {
  Settle();
  const timespec span = Span(milliseconds);
  return left_.tv_sec > span.tv_sec ||
         (left_.tv_sec == span.tv_sec && left_.tv_nsec > span.tv_nsec);
}

void WaitLimit::UseClock() {
  if (clocked_ || endless_) return;
  end_ = Sum(Now(), left_);
  clocked_ = true;
}

Woken WaitFor(int fd, WaitLimit& limit, bool alertable) {
  SetUpWaits();
  limit.UseClock();
  pollfd watched{fd, POLLIN, 0};
  const nfds_t count = fd >= 0 ? 1 : 0;
  for (;;) {
    if (alertable) {
      armedWait.store(&limit.left_, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (RunQueuedApc()) {
        armedWait.store(nullptr, std::memory_order_relaxed);
        return Woken::kAlerted;
      }
    }
    const int ready = PollUntil(&watched, count, &limit.left_);
    const int error = ready < 0 ? errno : 0;
    if (alertable) {
      armedWait.store(nullptr, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    // Cut short by an APC, or ended at once by one queued as it began: an
    // APC comes first, as an interrupt ends the wait whatever is ready.
    if (alertable && RunQueuedApc()) return Woken::kAlerted;
    // A descriptor in error is ready too: its read tells what went wrong.
    // What is left then is on the clock, for a caller that waits on.
    if (ready > 0 || (ready < 0 && error != EINTR)) return Woken::kReady;
    // A signal of another kind cuts a wait short that goes on.
    if (ready == 0 || limit.Over()) return Woken::kTimedOut;
  }
}

void QueueApc(PAPCFUNC function, ULONG_PTR data) {
  queuedApcData.store(data, std::memory_order_relaxed);
  queuedApc.store(function, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (timespec* left = armedWait.load(std::memory_order_relaxed)) *left = {};
}

}  // namespace standin
