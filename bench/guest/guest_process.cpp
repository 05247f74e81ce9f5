#include "guest_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/pidfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::vector<char*> Pointers(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Whether the child ended within the limit, reading its output off the pipe
// meanwhile when there is one; kills it otherwise. Its process descriptor
// tells, with no signal that the unit's thread might take instead.
bool EndedInTime(pid_t child, int output) {
  const int process = pidfd_open(child, 0);
  if (process < 0) return true;
  const double deadline = Now() + kRunLimitSeconds;
  pollfd watched[2] = {{process, POLLIN, 0}, {output, POLLIN, 0}};
  bool ended = false;
  char drained[1 << 16];
  while (!ended) {
    const double left = deadline - Now();
    if (left <= 0) break;
    if (poll(watched, output < 0 ? 1 : 2, static_cast<int>(left * 1000) + 1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (output >= 0 && watched[1].revents != 0) {
      const ssize_t got = read(output, drained, sizeof drained);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) output = -1;
    }
    ended = watched[0].revents != 0;
  }
  // What the program wrote just before it ended; the read end does not
  // block, in case a process it started holds the pipe open.
  while (output >= 0 && read(output, drained, sizeof drained) > 0) {
  }
  close(process);
  if (!ended) kill(child, SIGKILL);
  return ended;
}

}  // namespace

int Run(const Command& command, CpuTimes& cpu, bool quiet) {
  std::vector<char*> argv = Pointers(command.arguments);
  std::vector<char*> environment = Pointers(command.environment);
  int pipeEnds[2] = {-1, -1};
  if (command.output == Output::kPipe && pipe2(pipeEnds, O_CLOEXEC) != 0) return 126;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(pipeEnds[1] >= 0 ? pipeEnds[1] : null, STDOUT_FILENO);
    if (quiet) dup2(null, STDERR_FILENO);
    close(null);
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
  }
  if (pipeEnds[1] >= 0) {
    close(pipeEnds[1]);
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  }
  int status = 0;
  rusage usage{};
  const bool inTime = EndedInTime(child, pipeEnds[0]);
  if (pipeEnds[0] >= 0) close(pipeEnds[0]);
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 126;
  }
  cpu = {Seconds(usage.ru_utime), Seconds(usage.ru_stime)};
  if (!inTime) return kKilledAtLimit;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Ended(int code) {
  return code == kKilledAtLimit ? "was killed at " + std::to_string(kRunLimitSeconds) + " s"
                                : "exited " + std::to_string(code);
}
