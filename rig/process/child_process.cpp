#include "child_process.h"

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
#include <cstring>

#include "time_scale.h"

namespace rig {
namespace {

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

using Clock = std::chrono::steady_clock;

std::vector<char*> Pointers(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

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
  void Close() {
    for (int* end : {&read, &write}) {
      if (*end >= 0) close(*end);
      *end = -1;
    }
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
  setpgid(0, 0);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int failure = 0;
  if (options.user != 0 &&
      (setgroups(options.groups.size(), options.groups.data()) != 0 ||
       setgid(options.user) != 0 || setuid(options.user) != 0)) {
    failure = errno;
  } else {
    execve(argv[0], argv, environment);
    failure = errno;
  }
  // The parent reads why from the status pipe, which exec would have closed.
  if (write(status, &failure, sizeof failure) < 0) _exit(127);
  _exit(127);
}

// Empty once the child has started; why it did not otherwise.
std::string StartError(int status, const std::string& program) {
  int failure = 0;
  ssize_t got;
  while ((got = read(status, &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof failure)) return "";
  return "cannot start " + program + ": " + std::strerror(failure);
}

int Milliseconds(Clock::duration time) {
  const auto count = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
  return count > 0 ? static_cast<int>(count) : 0;
}

// Whether the child has ended, without reaping it.
bool HasEnded(pid_t child) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

// Reads the captured streams until both are closed and the child has
// ended, or until the deadline; false on the latter. The process
// descriptor, where the kernel has them, wakes the wait when the child ends.
bool Collect(pid_t child, int out, int err, Clock::time_point deadline, ChildResult& result,
             bool& ended) {
  const int process = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {process, POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  int open = (out >= 0) + (err >= 0);
  bool inTime = true;
  while (open > 0 || !ended) {
    const Clock::duration left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      inTime = false;
      break;
    }
    const int wait = process >= 0 ? Milliseconds(left) : std::min(Milliseconds(left), 10);
    if (poll(fds, 3, wait) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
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
    if (!ended && HasEnded(child)) {
      ended = true;
      fds[2].fd = -1;
    }
  }
  if (process >= 0) close(process);
  return inTime;
}

}  // namespace

std::string ChildResult::Ended() const {
  if (!note.empty()) return note;
  if (exitCode >= 0) return "exit " + std::to_string(exitCode);
  return "ended by signal " + std::to_string(termSignal);
}

ChildResult RunChild(const std::vector<std::string>& command, const ChildOptions& options) {
  ChildResult result;
  if (command.empty()) {
    result.note = "nothing to run";
    return result;
  }
  Pipe out, err, status;
  const bool captureOut = options.outFd < 0 && options.out == Stream::kCapture;
  const bool captureErr = options.err == Stream::kCapture;
  if ((captureOut && !out.Open()) || (captureErr && !err.Open()) || !status.Open()) {
    result.note = std::string("cannot make a pipe: ") + std::strerror(errno);
    out.Close();
    err.Close();
    return result;
  }
  const std::vector<char*> argv = Pointers(command);
  const std::vector<char*> environment = Pointers(options.environment);
  const int childOut = options.outFd >= 0 ? options.outFd : out.write;
  const Clock::time_point deadline = Clock::now() + Scaled(options.limit);
  const pid_t child = fork();
  if (child == 0) {
    BecomeChild(argv.data(), environment.data(), options, childOut, err.write, status.write);
  }
  close(status.write);
  status.write = -1;
  if (out.write >= 0) close(out.write);
  if (err.write >= 0) close(err.write);
  out.write = err.write = -1;
  if (child < 0) {
    result.note = std::string("cannot fork: ") + std::strerror(errno);
    out.Close();
    err.Close();
    status.Close();
    return result;
  }
  setpgid(child, child);
  result.note = StartError(status.read, command[0]);
  status.Close();
  result.started = result.note.empty();
  if (result.started && options.meanwhile) options.meanwhile(child);

  bool ended = false;
  const bool inTime = Collect(child, out.read, err.read, deadline, result, ended);
  if (!inTime) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    result.timedOut = true;
    result.note = "killed at its time limit of " + DescribeLimit(options.limit) +
                  (ended ? ", waiting for its output streams to close (a process it started "
                           "holds them)"
                         : ", waiting for it to end");
  }
  out.Close();
  err.Close();
  int code = 0;
  rusage usage{};
  while (wait4(child, &code, 0, &usage) < 0 && errno == EINTR) {
  }
  result.userSeconds = Seconds(usage.ru_utime);
  result.systemSeconds = Seconds(usage.ru_stime);
  if (!result.started || !inTime) return result;
  if (WIFEXITED(code)) result.exitCode = WEXITSTATUS(code);
  if (WIFSIGNALED(code)) result.termSignal = WTERMSIG(code);
  return result;
}

}  // namespace rig
