// A program run as a child process under a time limit counted from its
// start, and how it ended: its exit code or the signal that ended it, its
// output and error streams apart, and the CPU time it used. A run that
// outlives its limit is killed with its process group, and its note says so
// and what it was waiting for. RunChild runs one to its end; a Child is for
// a caller that acts on it while it runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "context_switches.h"

namespace rig::process {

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
  // Descriptors of 0 to 2 that the child starts without.
  std::vector<int> closed;
  // When not 0: runs as this user, whose group has the same ID, in these
  // groups besides.
  uid_t user = 0;
  std::vector<gid_t> groups;
  // Before the machine's time scale (time_scale.h) is applied.
  std::chrono::milliseconds limit{std::chrono::seconds(30)};
  // Runs once the child has started, with its process ID, before its
  // streams are read (RunChild only).
  std::function<void(pid_t)> meanwhile;
};

struct ChildResult {
  // The command's words, joined by spaces: for a note.
  std::string command;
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
  // Its context switches, with those of the children it waited for.
  ContextSwitches switches;
  // From its start to its end.
  double seconds = 0;
  // Why it did not start, or what it was waiting for when killed.
  std::string note;

  // "exit 2", "ended by signal 9", or the note of a run that was killed or
  // did not start.
  std::string Ended() const;
  // The command, how it ended and after how long, its output and error
  // stream: for a failure note.
  std::string Describe() const;
};

// The child starts with the signals that a program handles (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE) at their defaults and none blocked, in a
// process group of its own. One that is never waited for is killed with
// its group when this goes.
class Child {
 public:
  using Clock = std::chrono::steady_clock;

  Child(const std::vector<std::string>& command, const ChildOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return note_.empty(); }
  pid_t Pid() const { return pid_; }
  // The captured streams' read ends, -1 for one not captured; the caller
  // reads them.
  int OutRead() const { return outRead_; }
  int ErrRead() const { return errRead_; }
  bool PastLimit() const { return Clock::now() >= deadline_; }
  // Until its limit, 0 once past it: for a poll.
  int MillisecondsLeft() const;

  // To the child alone, not its group.
  void Signal(int signal) const;
  // Whether it has ended, leaving it to Wait.
  bool HasEnded() const;
  // Until it ends or, at its limit, is killed with its group; once.
  ChildResult Wait();
  // Kills it with its group now, its limit reached while the caller waited
  // for what the note names.
  ChildResult KillAtLimit(const std::string& waitingFor);

 private:
  ChildResult Reap();

  pid_t pid_ = -1;
  bool reaped_ = false;
  int outRead_ = -1;
  int errRead_ = -1;
  std::string command_;
  std::chrono::milliseconds limit_;
  Clock::time_point start_;
  Clock::time_point deadline_;
  std::string note_;  // why it did not start
};

// Starts the command as a Child, reads its captured streams and waits.
ChildResult RunChild(const std::vector<std::string>& command, const ChildOptions& options);

}  // namespace rig::process
