/*
 * Forks a command into a process group of its own and turns its end into a ChildResult. The
 * constructor makes the pipes, forks and learns over a status pipe whether exec worked; an empty
 * note_ then means it started. RunChild empties the captured streams with Collect before it waits,
 * since a child facing a full pipe would never end. Wait and KillAtLimit both finish in Reap,
 * which sets reaped_ so that no later signal goes to a process ID the kernel may have given away.
 */
#include "child.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "time_scale.h"

namespace rig::process {
namespace {

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

// The pointers lead into the strings of words, which must outlive them unchanged; execve finds the
// end by the null.
std::vector<char*> Pointers(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Has no destructor: the owner closes the ends by hand, and -1 marks an end that is not open, so
// closing twice does nothing.
struct Pipe {
  int read = -1;
  int write = -1;
  bool Open() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    read = ends[0];
    write = ends[1];
    return true;
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  void Close() {
    CloseWrite();
    if (read >= 0) close(read);
    read = -1;
  }
};

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeChild(char* const* argv, char* const* environment,
                              const ChildOptions& options, int out, int err, int status) {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (options.in == Stream::kDiscard) dup2(null, STDIN_FILENO);
  if (out >= 0) dup2(out, STDOUT_FILENO);
  if (err >= 0) dup2(err, STDERR_FILENO);
  if (options.out == Stream::kDiscard && options.outFd < 0) dup2(null, STDOUT_FILENO);
  if (options.err == Stream::kDiscard) dup2(null, STDERR_FILENO);
  // Comes after the redirections, so a descriptor listed here ends up closed even if it was just
  // redirected.
  for (int fd : options.closed) close(fd);
  setpgid(0, 0);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  // Exec keeps ignored signals ignored and the blocked mask as it is, so both are reset here.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int failure = 0;
  // The groups and the group ID come before setuid, which gives up the privilege that the first
  // two need.
  if (options.user != 0 && (setgroups(options.groups.size(), options.groups.data()) != 0 ||
                            setgid(options.user) != 0 || setuid(options.user) != 0)) {
    failure = errno;
  } else {
    execve(argv[0], argv, environment);
    failure = errno;
  }
  // The parent reads why from the status pipe, which exec would have closed.
  if (write(status, &failure, sizeof failure) < 0) _exit(127);
  // Unlike exit, this neither runs the parent's exit handlers nor flushes its stdio buffers a
  // second time.
  _exit(127);
}

// Empty once the child has started; why it did not otherwise.
std::string StartError(int status, const std::string& program) {
  // A successful exec closes the child's write end, so the read gets 0 bytes; a failure sends one
  // whole int. The parent must have closed its own write end before, or the read would not return.
  int failure = 0;
  ssize_t got;
  while ((got = read(status, &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof failure)) return "";
  return "cannot start " + program + ": " + std::strerror(failure);
}

// Reads the captured streams until both are closed, or until the child's
// limit; false on the latter.
bool Collect(const Child& child, std::string& out, std::string& err) {
  // Poll skips a negative descriptor, so a stream that is not captured needs no case of its own:
  // with the output alone captured, open starts at 1.
  pollfd fds[2] = {{child.OutRead(), POLLIN, 0}, {child.ErrRead(), POLLIN, 0}};
  std::string* into[2] = {&out, &err};
  int open = (fds[0].fd >= 0) + (fds[1].fd >= 0);
  while (open > 0) {
    if (child.PastLimit()) return false;
    if (poll(fds, 2, child.MillisecondsLeft()) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // Tests for any event, not just POLLIN, because a closed pipe may report only a hang-up; the
      // read of 0 bytes then ends that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

}  // namespace

// The note comes first because a killed run has neither an exit code nor a signal in its result.
std::string ChildResult::Ended() const {
  if (!note.empty()) return note;
  if (exitCode >= 0) return "exit " + std::to_string(exitCode);
  return "ended by signal " + std::to_string(termSignal);
}

std::string ChildResult::Describe() const {
  char after[48];
  std::snprintf(after, sizeof after, "after %.2f s, ", seconds);
  std::string text = command + ": " + (started ? after : "") + Ended() + ", output (" +
                     std::to_string(out.size()) + " bytes):\n" + out;
  if (!err.empty()) text += "\nerror stream:\n" + err;
  return text;
}

// The time limit runs from before the fork: 30 s at a time scale of 2 gives a deadline 60 s after
// start_. A failure throws nothing but leaves its reason in note_.
Child::Child(const std::vector<std::string>& command, const ChildOptions& options)
    : command_(Joined(command)),
      limit_(options.limit),
      start_(Clock::now()),
      deadline_(start_ + Scaled(options.limit)) {
  if (command.empty()) {
    note_ = "nothing to run";
    return;
  }
  Pipe out, err, status;
  const bool captureOut = options.outFd < 0 && options.out == Stream::kCapture;
  const bool captureErr = options.err == Stream::kCapture;
  if ((captureOut && !out.Open()) || (captureErr && !err.Open()) || !status.Open()) {
    // Read errno before the closes, which may change it.
    note_ = std::string("cannot make a pipe: ") + std::strerror(errno);
    out.Close();
    err.Close();
    return;
  }
  // Both arrays are built before the fork, since allocating memory in the child could deadlock if
  // another thread held the allocator's lock.
  const std::vector<char*> argv = Pointers(command);
  const std::vector<char*> environment = Pointers(options.environment);
  const int childOut = options.outFd >= 0 ? options.outFd : out.write;
  pid_ = fork();
  if (pid_ == 0) {
    BecomeChild(argv.data(), environment.data(), options, childOut, err.write, status.write);
  }
  // While the parent held these ends, neither StartError nor Collect would see the end of its
  // stream.
  status.CloseWrite();
  out.CloseWrite();
  err.CloseWrite();
  if (pid_ < 0) {
    note_ = std::string("cannot fork: ") + std::strerror(errno);
    out.Close();
    err.Close();
    status.Close();
    return;
  }
  // The child does the same; whichever runs first, the group exists before anything is sent to it.
  setpgid(pid_, pid_);
  note_ = StartError(status.read, command[0]);
  status.Close();
  outRead_ = out.read;
  errRead_ = err.read;
}

Child::~Child() {
  // The first kill reaches what the child started too, and Reap then leaves no zombie behind.
  if (pid_ > 0 && !reaped_) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap();
  }
  for (int fd : {outRead_, errRead_}) {
    if (fd >= 0) close(fd);
  }
}

// Rounds down, so with 0.4 ms left it gives 0 and the caller's poll returns at once, a few times
// over, until PastLimit is true.
int Child::MillisecondsLeft() const {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void Child::Signal(int signal) const {
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

bool Child::HasEnded() const {
  if (pid_ <= 0 || reaped_) return true;
  // WNOWAIT leaves the ended child for Reap to collect. With WNOHANG, a child still running also
  // gives 0 but leaves si_pid at 0, hence the comparison.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid == pid_;
}

// The process descriptor, where the kernel has them, wakes the wait when
// the child ends; without one it looks every 10 ms.
ChildResult Child::Wait() {
  if (pid_ <= 0 || reaped_) return Reap();
  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  pollfd fd = {process, POLLIN, 0};
  while (!HasEnded() && !PastLimit()) {
    const int wait = process >= 0 ? MillisecondsLeft() : std::min(MillisecondsLeft(), 10);
    if (poll(&fd, 1, wait) < 0 && errno != EINTR) break;
  }
  if (process >= 0) close(process);
  // Asked once more, so that a child which ended just at its limit counts as ended, not as killed.
  if (!HasEnded()) return KillAtLimit("waiting for it to end");
  return Reap();
}

ChildResult Child::KillAtLimit(const std::string& waitingFor) {
  if (pid_ > 0 && !reaped_) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
  }
  ChildResult result = Reap();
  // A child that never started keeps its own note instead of one about the limit.
  if (!result.started) return result;
  result.timedOut = true;
  result.exitCode = -1;
  result.termSignal = 0;
  result.note = "killed at its time limit of " + DescribeLimit(limit_) + ", " + waitingFor;
  return result;
}

ChildResult Child::Reap() {
  ChildResult result;
  result.command = command_;
  result.note = note_;
  result.started = pid_ > 0 && note_.empty();
  if (pid_ <= 0 || reaped_) return result;
  reaped_ = true;
  int code = 0;
  rusage usage{};
  while (wait4(pid_, &code, 0, &usage) < 0 && errno == EINTR) {
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  result.userSeconds = Seconds(usage.ru_utime);
  result.systemSeconds = Seconds(usage.ru_stime);
  result.switches = {usage.ru_nvcsw, usage.ru_nivcsw};
  // When exec failed, the 127 is BecomeChild's and not the program's, so exitCode stays -1 and the
  // note tells why.
  if (!result.started) return result;
  if (WIFEXITED(code)) result.exitCode = WEXITSTATUS(code);
  if (WIFSIGNALED(code)) result.termSignal = WTERMSIG(code);
  return result;
}

ChildResult RunChild(const std::vector<std::string>& command, const ChildOptions& options) {
  Child child(command, options);
  if (!child.Started()) return child.Wait();
  if (options.meanwhile) options.meanwhile(child.Pid());
  std::string out, err;
  ChildResult result =
      Collect(child, out, err)
          ? child.Wait()
          : child.KillAtLimit(child.HasEnded() ? "waiting for its output streams to close (a "
                                                 "process it started holds them)"
                                               : "waiting for it to end");
  result.out = std::move(out);
  result.err = std::move(err);
  return result;
}

}  // namespace rig::process
