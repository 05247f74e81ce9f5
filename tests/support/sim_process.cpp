#include "sim_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace portpoll {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads both pipes together, so that neither can fill up and stall the
// child; at the deadline the child is killed, which closes them.
void Drain(int outFd, int errFd, pid_t pid, Clock::time_point deadline, SimOutcome& outcome) {
  pollfd fds[] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* texts[] = {&outcome.out, &outcome.err};
  int open = (outFd >= 0) + (errFd >= 0);
  char buffer[65536];
  while (open > 0) {
    const int ready = poll(fds, 2, outcome.timedOut ? -1 : MillisecondsLeft(deadline));
    if (ready == 0) {
      outcome.timedOut = true;
      kill(pid, SIGKILL);
      continue;
    }
    if (ready < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

void Reap(pid_t pid, Clock::time_point deadline, SimOutcome& outcome) {
  int status = 0;
  pid_t done;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
    if (Clock::now() >= deadline && !outcome.timedOut) {
      outcome.timedOut = true;
      kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (done != pid) return;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.termSignal = WTERMSIG(status);
}

// Starts portpoll-sim with outFd and errFd as its standard output and
// error, and none of others; -1 when it cannot be started.
pid_t Spawn(int outFd, int errFd, const std::vector<int>& others, const std::string& scenario,
            const std::vector<std::string>& arguments, const std::string& locale,
            SimOutcome& outcome) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  for (int fd : {outFd, errFd}) {
    if (fd > 2) posix_spawn_file_actions_addclose(&actions, fd);
  }
  for (int fd : others) posix_spawn_file_actions_addclose(&actions, fd);
  // The signals a run handles start at their defaults and unblocked, even
  // when the tests run where they are ignored (a background job).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> strings = {PORTPOLL_SIM};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = {"LC_ALL=" + locale,
                                          "PORTPOLL_SIM_SCENARIO=" + scenario};
  // Sanitizer builds pass their settings on to the child.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> argv, envp;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : environment) envp.push_back(s.data());
  envp.push_back(nullptr);

  pid_t pid;
  const int spawned =
      posix_spawn(&pid, PORTPOLL_SIM, &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned == 0) return pid;
  outcome.err = std::string("cannot start: ") + std::strerror(spawned);
  return -1;
}

bool IsPoll(long number) {
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

}  // namespace

SimOutcome RunSim(const std::string& scenario, const std::vector<std::string>& arguments,
                  const std::string& locale) {
  SimOutcome outcome;
  const Clock::time_point deadline = Clock::now() + kRunTimeLimit;
  int out[2], err[2];
  if (pipe(out) != 0) return outcome;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return outcome;
  }
  const pid_t pid =
      Spawn(out[1], err[1], {out[0], err[0]}, scenario, arguments, locale, outcome);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return outcome;
  }
  Drain(out[0], err[0], pid, deadline, outcome);
  Reap(pid, deadline, outcome);
  return outcome;
}

SimOutcome RunSimInto(int outFd, const std::string& scenario,
                      const std::vector<std::string>& arguments,
                      const std::function<void(pid_t)>& meanwhile) {
  SimOutcome outcome;
  const Clock::time_point deadline = Clock::now() + kRunTimeLimit;
  int err[2];
  if (pipe(err) != 0) return outcome;
  const pid_t pid = Spawn(outFd, err[1], {err[0]}, scenario, arguments, "C.UTF-8", outcome);
  close(err[1]);
  if (pid < 0) {
    close(err[0]);
    return outcome;
  }
  if (meanwhile) meanwhile(pid);
  Drain(-1, err[0], pid, deadline, outcome);
  Reap(pid, deadline, outcome);
  return outcome;
}

bool WaitUntilAsleep(pid_t pid, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  while (Clock::now() < deadline) {
    std::ifstream syscall(path);
    long number = -1;
    if (syscall >> number && IsPoll(number)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace portpoll
