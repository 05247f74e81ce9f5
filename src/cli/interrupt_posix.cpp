#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "interrupt.h"
#include "interrupt_posix.h"
#include "platform_calls.h"
#include "text_blocks.h"

namespace portpoll {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void WakeUp(ULONG_PTR) {}

// A pipe nobody reads or a stopped terminal would hold the interrupted run
// in its writes. Standard output is opened once more, not to wait, so what
// cannot go out at once is lost, as when the signal ends a program at
// once. A new open file, so that others who share the pipe or terminal
// keep its flags. Files on disk take writes without waiting.
void StopWaitingForOutput() {
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0) return;
  if (!S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) return;
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || (flags & O_NONBLOCK)) return;
  const int reopened = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (reopened < 0) return;
  dup2(reopened, STDOUT_FILENO);
  close(reopened);
}

void OnInterrupt(int signal) {
  const int savedErrno = errno;
  if (caught.exchange(signal) == 0) StopWaitingForOutput();
  errno = savedErrno;
  QueueUserAPC(WakeUp, GetCurrentThread(), 0);
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // A write to standard output that a signal stops goes on, without
  // waiting any longer.
  action.sa_flags = SA_RESTART;
  for (int signal : kInterrupts) {
    struct sigaction previous {};
    // One ignored at start stays ignored, as under nohup.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool Interrupted() { return caught.load() != 0; }

// The interrupts are held back from the look at the flag to the wait, which
// lets them in: one that comes in between cannot be missed.
bool AwaitWritable(int fd) {
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int signal : kInterrupts) sigaddset(&interrupts, signal);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &interrupts, &previous);
  if (!Interrupted()) {
    pollfd watched{fd, POLLOUT, 0};
    ppoll(&watched, 1, nullptr, &previous);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return !Interrupted();
}

void EndInterrupted() {
  // The run ends by the signal however the flush went: no exit code is
  // left to tell of a failure.
  (void)FlushText();
  const int signal = caught.load();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // Should the signal not end it, the exit code says it as a shell would.
  (void)raise(signal);
  _exit(128 + signal);
}

}  // namespace portpoll
