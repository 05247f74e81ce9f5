/*
 * Carries the caller's options over to a child process, waits for its result and repacks that as a
 * RunResult, which Describe turns into text.
 */
#include "portpoll_run.h"

#include "child_process.h"

namespace vmcases {

RunResult RunProgram(const std::vector<std::string>& command, const RunOptions& options) {
  rig::ChildOptions child;
  child.environment = options.environment;
  child.user = options.user;
  child.groups = options.groups;
  if (options.discardOutput) child.out = child.err = rig::Stream::kDiscard;
  child.limit = options.limit;
  child.meanwhile = options.meanwhile;
  const rig::ChildResult ran = rig::RunChild(command, child);
  // Filled by position: out and err are both strings, so swapping them would still compile.
  RunResult result{ran.out, ran.err, ran.exitCode, ""};
  if (ran.exitCode < 0) {
    std::string call;
    // Words are joined unquoted, so an argument containing a space reads as two.
    for (const std::string& word : command) call += (call.empty() ? "" : " ") + word;
    result.ended = call + ": " + ran.Ended();
  }
  return result;
}

std::string Describe(const RunResult& result) {
  std::string text = "exit " + std::to_string(result.exitCode);
  // Empty after a normal exit, which gives just "exit 0, output:".
  if (!result.ended.empty()) text += " (" + result.ended + ")";
  text += ", output:\n" + result.out;
  if (!result.err.empty()) text += "\nerror stream:\n" + result.err;
  return text;
}

}  // namespace vmcases
