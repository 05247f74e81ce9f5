// The rig's child-process runner: how a run ended, its streams apart, its
// CPU time and context switches, and a run past its limit killed with its
// process group; a child that the caller acts on while it runs. And a
// thread's context switches.
#include "child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "context_switches.h"

namespace rig::process {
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

// Each sleep gives up the CPU: counted as voluntary, not as preempted.
TEST(ChildProcess, CountsTheSleepsOfTheRunWithItsChildren) {
  const ChildResult result = Shell("sleep 0.01; sleep 0.01; sleep 0.01");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_GE(result.switches.voluntary, 3);
}

TEST(ThreadSwitches, CountsTheSleepsOfAThreadAndNoneOfAThreadNotThere) {
  const ContextSwitches before = ThreadSwitches(gettid());
  for (int i = 0; i < 3; ++i) usleep(1000);
  const ContextSwitches after = ThreadSwitches(gettid());
  EXPECT_GE(after.voluntary - before.voluntary, 3);
  for (const pid_t none : {pid_t{0}, pid_t{-1}}) {
    const ContextSwitches counted = ThreadSwitches(none);
    EXPECT_EQ(counted.voluntary, 0);
    EXPECT_EQ(counted.involuntary, 0);
  }
}

TEST(ChildProcess, KillsARunPastItsLimitAndSaysWhatItWaitedFor) {
  const ChildResult hung = Shell("echo started; exec sleep 60", milliseconds(300));
  EXPECT_TRUE(hung.timedOut);
  EXPECT_EQ(hung.out, "started\n");
  EXPECT_EQ(hung.exitCode, -1);
  EXPECT_NE(hung.Ended().find("killed at its time limit of "), std::string::npos) << hung.Ended();
  EXPECT_NE(hung.Ended().find("waiting for it to end"), std::string::npos) << hung.Ended();
  EXPECT_GE(hung.seconds, 0.3);
  // A failure note names the run, how it ended and what it wrote.
  const std::string note = hung.Describe();
  EXPECT_EQ(note.rfind("/bin/sh -c echo started; exec sleep 60: after ", 0), 0u) << note;
  EXPECT_NE(note.find(hung.Ended() + ", output (8 bytes):\nstarted\n"), std::string::npos) << note;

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

// Output to a pipe that the test reads itself, standard input closed, a
// signal while it runs; and a wait that its limit, counted from the start,
// ends.
TEST(Child, RunsWhileTheCallerReadsAndSignalsIt) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  ChildOptions options;
  options.environment = {"PATH=/usr/bin:/bin"};
  options.outFd = ends[1];
  options.err = Stream::kDiscard;
  options.closed = {STDIN_FILENO};
  const std::string script = "[ -e /proc/$$/fd/0 ] && echo open || echo closed; exec sleep 60";
  Child child({"/bin/sh", "-c", script}, options);
  close(ends[1]);
  ASSERT_TRUE(child.Started());
  char line[16] = {};
  EXPECT_EQ(read(ends[0], line, sizeof line - 1), 7);
  EXPECT_STREQ(line, "closed\n");
  EXPECT_FALSE(child.HasEnded());
  child.Signal(SIGTERM);
  const ChildResult ended = child.Wait();
  close(ends[0]);
  EXPECT_FALSE(ended.timedOut);
  EXPECT_EQ(ended.termSignal, SIGTERM);

  options.outFd = -1;
  options.out = Stream::kDiscard;
  options.closed = {};
  options.limit = milliseconds(300);
  Child hung({"/bin/sleep", "60"}, options);
  const ChildResult killed = hung.Wait();
  EXPECT_TRUE(killed.timedOut);
  EXPECT_EQ(killed.termSignal, 0);
  EXPECT_NE(killed.Ended().find("waiting for it to end"), std::string::npos) << killed.Ended();
}

}  // namespace
}  // namespace rig::process
