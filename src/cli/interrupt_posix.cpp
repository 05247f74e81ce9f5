#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "interrupt.h"
#include "platform_calls.h"

namespace portpoll {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void WakeUp(ULONG_PTR) {}

void OnInterrupt(int signal) {
  caught.store(signal);
  QueueUserAPC(WakeUp, GetCurrentThread(), 0);
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // A write to standard output that a signal stops goes on.
  action.sa_flags = SA_RESTART;
  for (int signal : kInterrupts) {
    struct sigaction previous {};
    // One ignored at start stays ignored, as under nohup.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool Interrupted() { return caught.load() != 0; }

void EndInterrupted() {
  std::fflush(stdout);
  const int signal = caught.load();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace portpoll
