#include "sim_process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace portpoll {
namespace {

// Reads both pipes together, so that neither can fill up and stall the child.
void Drain(int outFd, int errFd, SimOutcome& outcome) {
  pollfd fds[] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* texts[] = {&outcome.out, &outcome.err};
  int open = 2;
  char buffer[65536];
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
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

}  // namespace

SimOutcome RunSim(const std::string& scenario, const std::vector<std::string>& arguments,
                  const std::string& locale) {
  SimOutcome outcome;
  int out[2], err[2];
  if (pipe(out) != 0) return outcome;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);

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
  const int spawned = posix_spawn(&pid, PORTPOLL_SIM, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  Drain(out[0], err[0], outcome);
  int status = 0;
  if (spawned != 0) outcome.err = std::string("cannot start: ") + std::strerror(spawned);
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
  }
  return outcome;
}

}  // namespace portpoll
