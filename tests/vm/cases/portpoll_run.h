// Runs the program under test as a child process and collects what it did.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vmcases {

struct RunResult {
  std::string out;
  std::string err;
  int exitCode = -1;  // -1 when it did not exit on its own in time
};

// Runs program with the arguments, as root or, with a user ID other than 0,
// as that user, whose group has the same ID, in the given groups besides.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     uid_t user = 0, const std::vector<gid_t>& groups = {});

// What a result looks like in a failure note.
std::string Describe(const RunResult& result);

}  // namespace vmcases
