#include "portpoll_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vmcases {
namespace {

constexpr auto kTimeLimit = std::chrono::seconds(30);

void BecomeUser(uid_t user, const std::vector<gid_t>& groups) {
  if (user == 0) return;
  if (setgroups(groups.size(), groups.data()) != 0 || setgid(user) != 0 || setuid(user) != 0) {
    _exit(126);
  }
}

// Reads both pipes to their ends, or until the deadline; false on the latter.
bool Collect(int outPipe, int errPipe, std::chrono::steady_clock::time_point deadline,
             RunResult& result) {
  pollfd pipes[2] = {{outPipe, POLLIN, 0}, {errPipe, POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (poll(pipes, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(pipes[i].fd, buffer, sizeof(buffer));
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        pipes[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& command, const RunOptions& options) {
  RunResult result;
  int out[2];
  int err[2];
  if (command.empty() || pipe(out) != 0 || pipe(err) != 0) return result;
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> environment;
  for (const std::string& variable : options.environment) {
    environment.push_back(const_cast<char*>(variable.c_str()));
  }
  environment.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(options.discardOutput ? null : out[1], STDOUT_FILENO);
    dup2(options.discardOutput ? null : err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    // Its own process group, so that a run past its time ends whole.
    setpgid(0, 0);
    BecomeUser(options.user, options.groups);
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  bool ended = Collect(out[0], err[0], deadline, result);
  close(out[0]);
  close(err[0]);
  int status = 0;
  while (ended) {
    const pid_t waited = waitpid(child, &status, WNOHANG);
    if (waited == child || (waited < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() > deadline) ended = false;
    usleep(1000);
  }
  if (!ended) {
    kill(-child, SIGKILL);
    waitpid(child, &status, 0);
  }
  if (ended && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

std::string Describe(const RunResult& result) {
  std::string text = "exit " + std::to_string(result.exitCode) + ", output:\n" + result.out;
  if (!result.err.empty()) text += "\nerror stream:\n" + result.err;
  return text;
}

}  // namespace vmcases
