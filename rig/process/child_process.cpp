/*
 * Runs a command through Child from start to end: Collect gathers its captured streams under the
 * time limit, then Wait or KillAtLimit gives the result, into which the text is moved.
 */
#include "child_process.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace rig::process {
namespace {

// Reads the captured streams until both are closed, or until the child's
// limit; false on the latter.
bool Collect(const Child& child, std::string& out, std::string& err) {
  // An uncaptured stream has descriptor -1, which poll passes over and open does not count; with
  // neither captured, the loop is skipped.
  pollfd fds[2] = {{child.OutRead(), POLLIN, 0}, {child.ErrRead(), POLLIN, 0}};
  std::string* into[2] = {&out, &err};
  int open = (fds[0].fd >= 0) + (fds[1].fd >= 0);
  while (open > 0) {
    if (child.PastLimit()) return false;
    // When the time runs out poll returns 0, no stream has an event, and the next round stops at
    // PastLimit.
    if (poll(fds, 2, child.MillisecondsLeft()) < 0 && errno != EINTR) break;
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
  }
  return true;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& command, const ChildOptions& options) {
  Child child(command, options);
  if (!child.Started()) return child.Wait();
  // Nothing reads the pipes while this runs, so a child that fills one waits until it returns.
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
