// A run that a test watches and acts on while it goes: its standard output
// a pipe, a small pipe that nobody reads (left blocking or not), or a
// terminal whose output is stopped; descriptors closed before it starts; a
// signal once it waits in a given system call. Every run ends within the
// rig's time limit for a child or is killed and said to have hung.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child.h"
#include "in_syscall.h"

namespace rig::process {

enum class WatchedOutput {
  kPipe,                   // read as it comes
  kUnreadPipe,             // of 4096 bytes, read only after the end
  kUnreadNonBlockingPipe,  // the same, its writing end left non-blocking
  kStoppedTerminal,        // a pseudo-terminal stopped as by Ctrl-S until released
};

class WatchedRun {
 public:
  // Starts the command; closed lists descriptors of 0 to 2 it starts
  // without (standard output then goes nowhere).
  WatchedRun(const std::vector<std::string>& command, WatchedOutput output,
             const std::vector<int>& closed = {});
  ~WatchedRun();
  WatchedRun(const WatchedRun&) = delete;
  WatchedRun& operator=(const WatchedRun&) = delete;

  // Waits until the run is in one of these system calls with this first
  // argument (any for -1), and holds; false when it ended or the time
  // limit passed first.
  bool WaitUntilIn(
      const std::vector<long>& syscalls, long firstArgument,
      const std::function<bool()>& holds = [] { return true; });
  // The same for a wait on its standard output (WaitsOnOutput).
  bool WaitUntilOnOutput();
  void Signal(int signal);
  // Seconds since the start.
  double Elapsed() const;
  // Waits for the end with the output still held back, then lets it go
  // (the terminal starts again, the pipe is read to its end): out holds
  // all it wrote to standard output.
  ChildResult Finish();
  // Lets the output go at once, then waits for the end.
  ChildResult ReleaseAndFinish();

 private:
  bool WaitUntilSeen(const std::function<bool(const InSyscall&)>& seen);
  ChildResult Wait(bool released);
  void Release();
  void Drain(std::string& out, bool untilEnd);

  std::unique_ptr<Child> child_;  // none when the output was not set up
  int read_ = -1;                 // the pipe's read end or the terminal's master
  int terminal_ = -1;             // the terminal's own side, kept to start it again
  WatchedOutput output_;
  std::chrono::steady_clock::time_point start_;
  std::string out_;
};

}  // namespace rig::process
