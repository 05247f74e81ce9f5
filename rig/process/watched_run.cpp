/*
 * Runs a command with its standard output on a pipe or a pseudo-terminal that this side controls,
 * so that a caller can catch it in a chosen system call. The constructor sets up the output and
 * starts a Child; if the setup fails, child_ stays empty and Wait reports that. WaitUntilSeen
 * samples the system call about every millisecond. Finish and ReleaseAndFinish differ in whether
 * the output is let go before or after the end, and both gather it in out_.
 */
#include "watched_run.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace rig::process {
namespace {

constexpr int kSmallPipe = 4096;

}  // namespace

WatchedRun::WatchedRun(const std::vector<std::string>& command, WatchedOutput output,
                       const std::vector<int>& closed)
    : output_(output), start_(std::chrono::steady_clock::now()) {
  int write = -1;
  if (output == WatchedOutput::kStoppedTerminal) {
    // O_NOCTTY keeps the terminal from becoming the caller's controlling terminal.
    read_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (read_ < 0 || grantpt(read_) != 0 || unlockpt(read_) != 0) return;
    terminal_ = open(ptsname(read_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    if (terminal_ < 0 || tcgetattr(terminal_, &mode) != 0) return;
    cfmakeraw(&mode);  // the bytes as written, no CR before LF
    if (tcsetattr(terminal_, TCSANOW, &mode) != 0 || tcflow(terminal_, TCOOFF) != 0) return;
    write = terminal_;
  } else {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    read_ = ends[0];
    write = ends[1];
    const bool unread =
        output == WatchedOutput::kUnreadPipe || output == WatchedOutput::kUnreadNonBlockingPipe;
    // The kernel may round the size up to whole pages, and fcntl returns what it gave; anything
    // but 4096 counts as a failed setup. O_NONBLOCK belongs to the open pipe end, so the child's
    // copy has it too.
    if ((unread && fcntl(write, F_SETPIPE_SZ, kSmallPipe) != kSmallPipe) ||
        (output == WatchedOutput::kUnreadNonBlockingPipe &&
         fcntl(write, F_SETFL, O_NONBLOCK) != 0)) {
      close(write);
      return;
    }
  }
  ChildOptions options;
  options.environment = {"LANG=C.UTF-8"};
  options.out = Stream::kInherit;
  options.err = Stream::kInherit;
  // Takes the place of out, so Child makes no pipe of its own and this class does the reading.
  options.outFd = write;
  options.closed = closed;
  child_ = std::make_unique<Child>(command, options);
  // A write end left open here would keep the last Drain from ever reaching the end of the pipe.
  if (write != terminal_) close(write);
}

WatchedRun::~WatchedRun() {
  child_.reset();  // kills a run that was not waited for
  for (int fd : {read_, terminal_}) {
    if (fd >= 0) close(fd);
  }
}

double WatchedRun::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

bool WatchedRun::WaitUntilIn(const std::vector<long>& syscalls, long firstArgument,
                             const std::function<bool()>& holds) {
  return WaitUntilSeen([&](const InSyscall& in) {
    const bool named = std::find(syscalls.begin(), syscalls.end(), in.number) != syscalls.end();
    return named && (firstArgument < 0 || in.firstArgument == firstArgument) && holds();
  });
}

bool WatchedRun::WaitUntilOnOutput() { return WaitUntilSeen(WaitsOnOutput); }

bool WatchedRun::WaitUntilSeen(const std::function<bool(const InSyscall&)>& seen) {
  if (!child_ || !child_->Started()) return false;
  while (!child_->PastLimit()) {
    // Keeps the pipe from filling up, which would hold the run in a write instead of the awaited
    // call.
    if (output_ == WatchedOutput::kPipe) Drain(out_, false);
    if (seen(SyscallOf(child_->Pid()))) return true;
    if (child_->HasEnded()) return false;
    usleep(1000);
  }
  return false;
}

void WatchedRun::Signal(int signal) {
  if (child_) child_->Signal(signal);
}

ChildResult WatchedRun::Finish() { return Wait(false); }

ChildResult WatchedRun::ReleaseAndFinish() {
  Release();
  return Wait(true);
}

void WatchedRun::Release() {
  if (terminal_ >= 0) tcflow(terminal_, TCOON);
}

// Reads what is there, or, untilEnd, until the writing side has gone.
void WatchedRun::Drain(std::string& out, bool untilEnd) {
  if (read_ < 0) return;
  // Without untilEnd, an empty pipe or terminal makes read fail with EAGAIN, which ends the loop;
  // with it, read blocks until data or the end comes.
  fcntl(read_, F_SETFL, untilEnd ? 0 : O_NONBLOCK);
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(read_, buffer, sizeof(buffer));
    if (got > 0) {
      out.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

ChildResult WatchedRun::Wait(bool released) {
  if (!child_) {
    ChildResult result;
    result.note = "its standard output could not be set up";
    return result;
  }
  // Never started: nothing to wait for or to kill.
  if (!child_->Started()) return child_->Wait();
  // A read pipe or a released terminal is read as it comes, so that the
  // run does not wait on it.
  while (!child_->HasEnded() && !child_->PastLimit()) {
    if (released || output_ == WatchedOutput::kPipe) Drain(out_, false);
    usleep(1000);
  }
  // Still held output can keep the run from ending; it is then past its limit, and this call kills
  // it with its group.
  ChildResult result = child_->Wait();
  child_.reset();
  Release();
  // Once its other side is closed too, the terminal's master hands over
  // what is left, then ends.
  if (terminal_ >= 0) close(terminal_);
  // Keeps the destructor from closing the same number again, which might belong to another file by
  // then.
  terminal_ = -1;
  Drain(out_, true);
  // Holds what was drained during the waits as well as the rest just read.
  result.out = out_;
  return result;
}

}  // namespace rig::process
