// Runs a program as a child process under a time limit and tells how it
// ended: its exit code or the signal that ended it, its output and error
// streams apart, and the CPU time it used. A run that outlives its limit is
// killed with its process group, and its note says so and what it was
// waiting for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace rig {

// Where one of the child's standard streams goes.
enum class Stream {
  kCapture,  // into the result (output and error streams only)
  kDiscard,  // /dev/null
  kInherit,  // the caller's own
};

struct ChildOptions {
  // The child's whole environment.
  std::vector<std::string> environment;
  Stream in = Stream::kInherit;
  Stream out = Stream::kCapture;
  Stream err = Stream::kCapture;
  // When 0 or more: the child's standard output, in place of out.
  int outFd = -1;
  // When not 0: runs as this user, whose group has the same ID, in these
  // groups besides.
  uid_t user = 0;
  std::vector<gid_t> groups;
  // Before the machine's time scale (time_scale.h) is applied.
  std::chrono::milliseconds limit{std::chrono::seconds(30)};
  // Runs once the child has started, with its process ID, before its
  // streams are read.
  std::function<void(pid_t)> meanwhile;
};

struct ChildResult {
  std::string out;
  std::string err;
  bool started = false;
  int exitCode = -1;   // -1 unless it exited
  int termSignal = 0;  // the signal that ended it, if one did
  bool timedOut = false;
  // Its user and system time, with that of the children it waited for.
  double userSeconds = 0;
  double systemSeconds = 0;
  double CpuSeconds() const { return userSeconds + systemSeconds; }
  // Why it did not start, or what it was waiting for when killed.
  std::string note;

  // "exit 2", "ended by signal 9", or the note of a run that was killed or
  // did not start.
  std::string Ended() const;
};

// The child starts with the signals that a program handles (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE) at their defaults and none blocked, in a
// process group of its own.
ChildResult RunChild(const std::vector<std::string>& command, const ChildOptions& options);

}  // namespace rig
