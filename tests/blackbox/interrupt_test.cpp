// Runs of portpoll-sim writing into a file, stopped by a real signal at a
// point of the run: the file must hold every whole line written before the
// signal, and the run must end by that signal; and so on every kind of
// output that a reader leaves full.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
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
using support::RunSimWrapped;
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
  for (std::size_t i = 0; i < n; ++i)
    text += Reading(static_cast<int>(i / 2), static_cast<int>(i % 2));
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
      {"in a read",
       "unit ports=01,00; unit ports=00,a0 fault=silent@3",
       {"/s0", "/s1", "/c5"},
       When::kAsleep,
       5},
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

// The texts of a file, pipe or socket go out in blocks of whole lines of at
// most this many bytes.
constexpr std::size_t kBlockSize = 4096;

// The number of whole lines, the count line among them, that out begins
// the text of /s0 /s1 with and ends at; -1 when it is not that. A
// terminal may hold a part of the next line after them.
long LinesUpTo(const std::string& out, bool partLineAllowed) {
  if (out.empty()) return 0;
  const std::string count = Count(2);
  if (out.size() < count.size()) {
    return partLineAllowed && count.compare(0, out.size(), out) == 0 ? 0 : -1;
  }
  if (out.compare(0, count.size(), count) != 0) return -1;
  long lines = 1;
  for (std::size_t at = count.size(); at < out.size(); ++lines) {
    const int reading = static_cast<int>(lines - 1);
    const std::string line = Reading(reading / 2, reading % 2);
    const std::size_t left = out.size() - at;
    if (left < line.size()) {
      return partLineAllowed && line.compare(0, left, out, at) == 0 ? lines : -1;
    }
    if (out.compare(at, line.size(), line) != 0) return -1;
    at += line.size();
  }
  return lines;
}

// A standard output that a run fills, and what it holds once the run has
// ended.
class Output {
 public:
  virtual ~Output() {
    for (int fd : {reader_, writer_}) {
      if (fd >= 0) close(fd);
    }
  }
  int Writer() const { return writer_; }
  // Called once the run has ended and the test's writing side is closed.
  virtual std::string Held() {
    std::string text;
    char buffer[4096];
    fcntl(reader_, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(reader_, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }
  void CloseWriter() {
    close(writer_);
    writer_ = -1;
  }

 protected:
  int reader_ = -1;
  int writer_ = -1;
};

class Pipe : public Output {
 public:
  Pipe() {
    int ends[2];
    if (pipe(ends) != 0) return;
    reader_ = ends[0];
    writer_ = ends[1];
    fcntl(writer_, F_SETPIPE_SZ, static_cast<int>(kBlockSize));
  }
};

class Fifo : public Output {
 public:
  Fifo() {
    char folder[] = "/tmp/portpoll-fifo-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    const std::string path = std::string(folder) + "/out";
    if (mkfifo(path.c_str(), 0600) == 0) {
      reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      writer_ = open(path.c_str(), O_WRONLY);
      fcntl(writer_, F_SETPIPE_SZ, static_cast<int>(kBlockSize));
      unlink(path.c_str());
    }
    rmdir(folder);
  }
};

class Socket : public Output {
 public:
  Socket() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
    reader_ = ends[0];
    writer_ = ends[1];
  }
};

// The bytes as written, no CR before LF; stopped as by Ctrl-S, or not read.
class Terminal : public Output {
 public:
  explicit Terminal(bool stopped) : stopped_(stopped) {
    reader_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (reader_ < 0 || grantpt(reader_) != 0 || unlockpt(reader_) != 0) return;
    const int terminal = open(ptsname(reader_), O_RDWR | O_NOCTTY);
    termios mode{};
    if (terminal < 0 || tcgetattr(terminal, &mode) != 0) return;
    cfmakeraw(&mode);
    if (tcsetattr(terminal, TCSANOW, &mode) != 0 || (stopped && tcflow(terminal, TCOOFF) != 0)) {
      close(terminal);
      return;
    }
    writer_ = terminal;
  }
  // Started again first, on the terminal's side, kept open till then.
  std::string Held() override {
    if (stopped_) {
      const int terminal = open(ptsname(reader_), O_RDWR | O_NOCTTY);
      tcflow(terminal, TCOON);
      close(terminal);
    }
    return Output::Held();
  }

 private:
  bool stopped_;
};

class File : public Output {
 public:
  File() {
    file_ = std::tmpfile();
    if (file_ != nullptr) writer_ = dup(fileno(file_));
  }
  ~File() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  std::string Held() override { return ReadAll(file_); }

 private:
  std::FILE* file_ = nullptr;
};

enum class Kind { kPipe, kFifo, kSocket, kTerminal, kStoppedTerminal, kFile };

std::unique_ptr<Output> Make(Kind kind) {
  switch (kind) {
    case Kind::kPipe:
      return std::make_unique<Pipe>();
    case Kind::kFifo:
      return std::make_unique<Fifo>();
    case Kind::kSocket:
      return std::make_unique<Socket>();
    case Kind::kTerminal:
      return std::make_unique<Terminal>(false);
    case Kind::kStoppedTerminal:
      return std::make_unique<Terminal>(true);
    case Kind::kFile:
      return std::make_unique<File>();
  }
  return nullptr;
}

// Each kind of standard output with a run that fills it and a reader that
// takes nothing: the signal ends the run at once, and the output holds the
// start of the run's text, whole lines only (a terminal may hold the start
// of the line it was writing). A file takes all it is given: the signal
// comes after 300 ms there, and the held lines go into it. Under stdbuf
// -oL, as the guides give it, the lines go one by one, and the same holds.
TEST(Interrupt, EndsARunAtOnceWhateverItsOutputHolds) {
  const std::vector<std::string> lineByLine = {"/usr/bin/stdbuf", "-oL"};
  const struct {
    const char* name;
    Kind kind;
    bool waits;          // on the output, when the signal comes
    long leastLines;     // that it holds, the count line among them
    std::size_t atMost;  // bytes it holds; 0: any number
    bool partLineAllowed;
    std::vector<std::string> wrapper;
  } kinds[] = {
      {"a pipe of one block", Kind::kPipe, true, 2, kBlockSize, false, {}},
      {"a FIFO of one block", Kind::kFifo, true, 2, kBlockSize, false, {}},
      {"a socket", Kind::kSocket, true, 2, 0, false, {}},
      {"a terminal", Kind::kTerminal, true, 2, 0, true, {}},
      // Not even the count line gets through.
      {"a stopped terminal", Kind::kStoppedTerminal, true, 0, 0, false, {}},
      {"a file", Kind::kFile, false, 2, 0, false, {}},
      {"a pipe of one block, stdbuf -oL", Kind::kPipe, true, 2, kBlockSize, false, lineByLine},
      {"a socket, stdbuf -oL", Kind::kSocket, true, 2, 0, false, lineByLine},
  };
  for (int signal : {SIGINT, SIGTERM}) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(testing::Message() << kind.name << ", " << strsignal(signal));
      const std::unique_ptr<Output> output = Make(kind.kind);
      ASSERT_GE(output->Writer(), 0);
      bool waited = true;
      const rig::process::ChildResult outcome = RunSimWrapped(
          kind.wrapper, output->Writer(), kTwo, {"/s0", "/s1", "/c100000000"}, [&](pid_t pid) {
            if (kind.waits) {
              waited = WaitUntilWritingOutput(pid, std::chrono::seconds(20));
            } else {
              usleep(300000);
            }
            kill(pid, signal);
          });
      output->CloseWriter();
      const std::string out = output->Held();
      EXPECT_TRUE(waited) << "the run never waited on its output";
      EXPECT_FALSE(outcome.timedOut) << "the run outlived the signal";
      EXPECT_EQ(outcome.termSignal, signal);
      EXPECT_EQ(outcome.err, "");
      const long lines = LinesUpTo(out, kind.partLineAllowed);
      EXPECT_GE(lines, kind.leastLines) << "not the start of the run's text in whole lines:\n"
                                        << out.substr(out.size() > 200 ? out.size() - 200 : 0);
      if (kind.atMost > 0) {
        // The first block, as full as whole lines make it.
        EXPECT_LE(out.size(), kind.atMost);
        EXPECT_GT(out.size(), kind.atMost - Reading(999, 1).size());
      }
    }
  }
}

TEST(Interrupt, AClosedPipeEndsTheRunBySigpipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const rig::process::ChildResult outcome =
      RunSimInto(ends[1], kTwo, {"/s0", "/s1", "/c100000000"});
  close(ends[1]);
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.termSignal, SIGPIPE);
}

}  // namespace
}  // namespace blackbox
