// Runs of portpoll-sim writing into a file, stopped by a real signal at a
// point of the run: the file must hold every whole line written before the
// signal, and the run must end by that signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "port_levels.h"
#include "read_all.h"
#include "run_texts.h"
#include "sim_process.h"

namespace blackbox {
namespace {

using support::Count;
using support::ReadAll;
using support::RunSimInto;
using support::WaitUntilAsleep;
using support::WaitUntilWritingOutput;

const std::string kTwo = "unit ports=01,00; unit ports=00,a0";
const std::uint8_t kStarts[2][2] = {{0x01, 0x00}, {0x00, 0xa0}};

// The reading line of kTwo's slot at cycle, both slots polled.
std::string Reading(int cycle, int slot) {
  char line[32];
  std::snprintf(line, sizeof line, "%d,%d,%02x,%02x\n", cycle, slot,
                unitmodel::PortLevel(kStarts[slot], 0, static_cast<std::uint32_t>(cycle)),
                unitmodel::PortLevel(kStarts[slot], 1, static_cast<std::uint32_t>(cycle)));
  return line;
}

// The count line and the first n reading lines of /s0 /s1.
std::string Lines(std::size_t n) {
  std::string text = Count(2);
  for (std::size_t i = 0; i < n; ++i) text += Reading(static_cast<int>(i / 2), static_cast<int>(i % 2));
  return text;
}

// The number of whole reading lines out begins with when it is Lines(n)
// exactly; -1 when it is not.
long WholeLines(const std::string& out) {
  const std::string count = Count(2);
  if (out.compare(0, count.size(), count) != 0) return -1;
  std::size_t lines = 0;
  for (std::size_t at = count.size(); at < out.size(); ++lines) {
    const std::string line = Reading(static_cast<int>(lines / 2), static_cast<int>(lines % 2));
    if (out.compare(at, line.size(), line) != 0) return -1;
    at += line.size();
  }
  return static_cast<long>(lines);
}

enum class When { kAsleep, kAfter300Ms };

struct Point {
  const char* name;
  std::string scenario;
  std::vector<std::string> arguments;
  When when;
  long lines;  // the whole lines the file must hold; -1: any number
};

TEST(Interrupt, KeepsEveryWholeLineAndEndsByTheSignal) {
  const Point points[] = {
      // Slot 1 stops answering in cycle 2: the signal comes in its read.
      {"in a read", "unit ports=01,00; unit ports=00,a0 fault=silent@3",
       {"/s0", "/s1", "/c5"}, When::kAsleep, 5},
      // Far longer than the run's time limit.
      {"in a pause of ten minutes", kTwo, {"/s0", "/s1", "/c3", "/t600000"}, When::kAsleep, 2},
      {"under load", kTwo, {"/s0", "/s1", "/c100000000"}, When::kAfter300Ms, -1},
  };
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const Point& point : points) {
      SCOPED_TRACE(testing::Message() << point.name << ", " << strsignal(signal));
      std::FILE* file = std::tmpfile();
      ASSERT_NE(file, nullptr);
      bool asleep = true;
      const rig::process::ChildResult outcome =
          RunSimInto(fileno(file), point.scenario, point.arguments, [&](pid_t pid) {
            if (point.when == When::kAsleep) {
              asleep = WaitUntilAsleep(pid, std::chrono::seconds(20));
            } else {
              usleep(300000);
            }
            kill(pid, signal);
          });
      const std::string out = ReadAll(file);
      std::fclose(file);
      EXPECT_TRUE(asleep) << "the run never got to its wait";
      EXPECT_FALSE(outcome.timedOut) << "the run outlived the signal";
      EXPECT_EQ(outcome.termSignal, signal);
      EXPECT_EQ(outcome.exitCode, -1);
      EXPECT_EQ(outcome.err, "");
      if (point.lines >= 0) {
        EXPECT_EQ(out, Lines(static_cast<std::size_t>(point.lines)));
      } else {
        EXPECT_GT(WholeLines(out), 0) << "not the count and whole consecutive lines:\n"
                                      << out.substr(out.size() > 200 ? out.size() - 200 : 0);
      }
    }
  }
}

// The texts of a file or pipe go out in blocks of whole lines of at most
// this many bytes.
constexpr std::size_t kBlockSize = 4096;

// What the read end holds once the writer has gone.
std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// A pipe of one block that nobody reads, the run blocked writing into it:
// the run ends by the signal at once, and the pipe holds the first block,
// whole lines only. The held lines are lost.
TEST(Interrupt, WithTheOutputBlockedLeavesWholeLinesInThePipe) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(kBlockSize)),
              static_cast<int>(kBlockSize));
    bool blocked = false;
    const rig::process::ChildResult outcome =
        RunSimInto(ends[1], kTwo, {"/s0", "/s1", "/c100000000"}, [&](pid_t pid) {
          blocked = WaitUntilWritingOutput(pid, std::chrono::seconds(20));
          kill(pid, signal);
        });
    close(ends[1]);
    const std::string out = Drain(ends[0]);
    close(ends[0]);
    EXPECT_TRUE(blocked) << "the run never waited on its output";
    EXPECT_FALSE(outcome.timedOut) << "the run outlived the signal";
    EXPECT_EQ(outcome.termSignal, signal);
    EXPECT_GT(WholeLines(out), 0) << "not the count and whole consecutive lines:\n"
                                  << out.substr(out.size() > 200 ? out.size() - 200 : 0);
    // The first block, as full as whole lines make it.
    EXPECT_LE(out.size(), kBlockSize);
    EXPECT_GT(out.size(), kBlockSize - Reading(999, 1).size());
  }
}

TEST(Interrupt, AClosedPipeEndsTheRunBySigpipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const rig::process::ChildResult outcome = RunSimInto(ends[1], kTwo, {"/s0", "/s1", "/c100000000"});
  close(ends[1]);
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.termSignal, SIGPIPE);
}

}  // namespace
}  // namespace blackbox
