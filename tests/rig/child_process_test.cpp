// The rig's child-process runner: how a run ended, its streams apart, its
// CPU time, and a run past its limit killed with its process group.
#include "child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace rig {
namespace {

using std::chrono::milliseconds;

ChildResult Shell(const std::string& script, milliseconds limit = std::chrono::seconds(30)) {
  ChildOptions options;
  options.environment = {"PATH=/usr/bin:/bin"};
  options.limit = limit;
  return RunChild({"/bin/sh", "-c", script}, options);
}

TEST(ChildProcess, ReportsHowEachRunEnded) {
  struct Row {
    const char* script;
    std::string out, err;
    int exitCode, termSignal;
  } const rows[] = {
      {"echo out; echo err >&2; exit 3", "out\n", "err\n", 3, 0},
      {"printf x; kill -TERM $$", "x", "", -1, SIGTERM},
      // Ignored where the runner was started, at its default in the child.
      {"kill -PIPE $$", "", "", -1, SIGPIPE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    const ChildResult result = Shell(row.script);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.termSignal, row.termSignal);
  }
}

TEST(ChildProcess, SaysWhyAProgramDidNotStart) {
  const ChildResult result = RunChild({"/nonexistent/program"}, {});
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_EQ(result.Ended(), "cannot start /nonexistent/program: No such file or directory");
}

TEST(ChildProcess, CountsTheCpuTimeOfTheRun) {
  const ChildResult result = Shell("i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_GT(result.userSeconds, 0.01);
  EXPECT_GE(result.systemSeconds, 0.0);
}

TEST(ChildProcess, KillsARunPastItsLimitAndSaysWhatItWaitedFor) {
  const ChildResult hung = Shell("echo started; exec sleep 60", milliseconds(300));
  EXPECT_TRUE(hung.timedOut);
  EXPECT_EQ(hung.out, "started\n");
  EXPECT_EQ(hung.exitCode, -1);
  EXPECT_NE(hung.Ended().find("killed at its time limit of "), std::string::npos) << hung.Ended();
  EXPECT_NE(hung.Ended().find("waiting for it to end"), std::string::npos) << hung.Ended();

  // The shell ends at once; the process it left holds its streams, and goes
  // with its group at the limit: the pipe file is then no longer open.
  const ChildResult left = Shell("sleep 60 & echo $! ", milliseconds(300));
  EXPECT_TRUE(left.timedOut);
  EXPECT_NE(left.Ended().find("waiting for its output streams to close"), std::string::npos)
      << left.Ended();
  const std::string sleeper = left.out.substr(0, left.out.find('\n'));
  const ChildResult gone = Shell("sleep 0.2; cat /proc/" + sleeper + "/stat");
  EXPECT_EQ(gone.out.find("(sleep) S"), std::string::npos) << gone.out;
}

TEST(ChildProcess, ScalesItsLimitByTheTimeScale) {
  setenv("PORTPOLL_TIME_SCALE", "20", 1);
  const ChildResult result = Shell("sleep 0.5", milliseconds(100));
  unsetenv("PORTPOLL_TIME_SCALE");
  EXPECT_FALSE(result.timedOut) << result.Ended();
  EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
}  // namespace rig
