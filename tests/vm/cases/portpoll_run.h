// Runs the program under test as a child process, under a time limit, and
// collects what it did.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vmcases {

struct RunResult {
  std::string out;
  std::string err;
  int exitCode = -1;  // -1 when it did not exit on its own in time
  // How a run that did not exit ended: its signal, or the limit it hit
  // and what it was waiting for.
  std::string ended;
};

struct RunOptions {
  std::vector<std::string> environment{"LANG=C.UTF-8"};
  // As root or, with a user ID other than 0, as that user, whose group has
  // the same ID, in the given groups besides.
  uid_t user = 0;
  std::vector<gid_t> groups;
  // Standard output and error go to /dev/null, for a program that leaves
  // processes behind which would hold the pipes open.
  bool discardOutput = false;
  // Before the machine's time scale: a run takes some seconds at most.
  std::chrono::milliseconds limit{std::chrono::seconds(30)};
  // Runs once the program has started, with its process ID.
  std::function<void(pid_t)> meanwhile;
};

RunResult RunProgram(const std::vector<std::string>& command, const RunOptions& options = {});

// What a result looks like in a failure note.
std::string Describe(const RunResult& result);

}  // namespace vmcases
