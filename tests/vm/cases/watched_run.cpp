#include "watched_run.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace vmcases {
namespace {

constexpr int kSmallPipe = 4096;

// The system call the process is in and its first argument; -1 for the
// call when it is running.
struct InSyscall {
  long number = -1;
  long firstArgument = -1;
};

InSyscall CurrentSyscall(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  InSyscall in;
  std::string argument;
  if (!(file >> in.number >> argument)) return {};
  in.firstArgument = std::strtol(argument.c_str(), nullptr, 16);
  return in;
}

}  // namespace

std::string Describe(const Ending& ending) {
  if (!ending.started) return "not started";
  char text[96];
  if (!ending.inTime) {
    std::snprintf(text, sizeof(text), "still running after %.2f s, killed", ending.seconds);
  } else if (ending.signal != 0) {
    std::snprintf(text, sizeof(text), "ended by signal %d after %.2f s", ending.signal,
                  ending.seconds);
  } else {
    std::snprintf(text, sizeof(text), "exit %d after %.2f s", ending.exitCode, ending.seconds);
  }
  return std::string(text) + ", output (" + std::to_string(ending.out.size()) + " bytes):\n" +
         ending.out;
}

WatchedRun::WatchedRun(const std::vector<std::string>& command, Output output,
                       const std::vector<int>& closed)
    : output_(output), start_(std::chrono::steady_clock::now()) {
  int write = -1;
  if (output == Output::kStoppedTerminal) {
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
    const bool unread = output == Output::kUnreadPipe || output == Output::kUnreadNonBlockingPipe;
    if ((unread && fcntl(write, F_SETPIPE_SZ, kSmallPipe) != kSmallPipe) ||
        (output == Output::kUnreadNonBlockingPipe && fcntl(write, F_SETFL, O_NONBLOCK) != 0)) {
      close(write);
      return;
    }
  }
  rig::ChildOptions options;
  options.environment = {"LANG=C.UTF-8"};
  options.out = rig::Stream::kInherit;
  options.err = rig::Stream::kInherit;
  options.outFd = write;
  options.closed = closed;
  child_ = std::make_unique<rig::Child>(command, options);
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
  if (!child_ || !child_->Started()) return false;
  while (!child_->PastLimit()) {
    if (output_ == Output::kPipe) Drain(out_, false);
    const InSyscall in = CurrentSyscall(child_->Pid());
    const bool named = std::find(syscalls.begin(), syscalls.end(), in.number) != syscalls.end();
    if (named && (firstArgument < 0 || in.firstArgument == firstArgument) && holds()) {
      return true;
    }
    if (child_->HasEnded()) return false;
    usleep(1000);
  }
  return false;
}

void WatchedRun::Signal(int signal) {
  if (child_) child_->Signal(signal);
}

Ending WatchedRun::Finish() { return Wait(false); }

Ending WatchedRun::ReleaseAndFinish() {
  Release();
  return Wait(true);
}

void WatchedRun::Release() {
  if (terminal_ >= 0) tcflow(terminal_, TCOON);
}

// Reads what is there, or, untilEnd, until the writing side has gone.
void WatchedRun::Drain(std::string& out, bool untilEnd) {
  if (read_ < 0) return;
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

Ending WatchedRun::Wait(bool released) {
  Ending ending;
  // Never started: nothing to wait for or to kill.
  if (!child_ || !child_->Started()) return ending;
  ending.started = true;
  // A read pipe or a released terminal is read as it comes, so that the
  // run does not wait on it.
  while (!child_->HasEnded() && !child_->PastLimit()) {
    if (released || output_ == Output::kPipe) Drain(out_, false);
    usleep(1000);
  }
  const rig::ChildResult result = child_->Wait();
  ending.seconds = Elapsed();
  ending.inTime = !result.timedOut;
  ending.exitCode = result.exitCode;
  ending.signal = result.termSignal;
  child_.reset();
  Release();
  // Once its other side is closed too, the terminal's master hands over
  // what is left, then ends.
  if (terminal_ >= 0) close(terminal_);
  terminal_ = -1;
  Drain(out_, true);
  ending.out = out_;
  return ending;
}

}  // namespace vmcases
