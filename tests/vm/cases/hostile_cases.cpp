// The Linux portpoll against devices and surroundings that work against
// it: a node that another device takes between discovery and the open,
// standard descriptors closed at start, the kernel's largest report
// descriptor, input reports of other lengths than the answers, an
// interrupt while the output waits for a stopped terminal or an unread pipe,
// a pipe left non-blocking that fills, and a file system of small blocks.
// Linux only: Windows paths name the device instance, Windows has no
// descriptor numbers to reuse, and the report lengths and the interrupt
// are the Linux host's and entry's own.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "guest_case.h"
#include "watched_run.h"

namespace vmcases {
namespace {

const std::vector<long> kWrite = {SYS_write};
const std::vector<long> kWaitOrWrite = {SYS_poll, SYS_ppoll, SYS_write};

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += text;
  return joined;
}

// Prints what a run did, for the log of the suite.
void Seen(const std::string& label, const rig::process::ChildResult& ending) {
  std::string out;
  for (char c : ending.out) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  if (out.size() > 120) out = out.substr(0, 60) + "..." + out.substr(out.size() - 40);
  std::string end = ending.termSignal ? "signal " + std::to_string(ending.termSignal)
                                      : "exit " + std::to_string(ending.exitCode);
  if (ending.timedOut) end = "killed at the time limit";
  if (!ending.started) end = "not started";
  std::printf("  seen: %s: %s after %.3f s, %zu bytes \"%s\"\n", label.c_str(), end.c_str(),
              ending.seconds, ending.out.size(), out.c_str());
}

void ExpectEnding(const std::string& label, const rig::process::ChildResult& ending, int exitCode,
                  const std::string& out, Outcome& outcome) {
  Seen(label, ending);
  outcome.Expect(!ending.timedOut && ending.termSignal == 0 && ending.exitCode == exitCode &&
                     ending.out == out,
                 label + ": expected exit " + std::to_string(exitCode) + ", output:\n" + out +
                     "got " + ending.Describe());
}

// Discovery finds the unit on its node; while the count line waits on a
// stopped terminal, the unit goes and another device gets the same node.
// The open must see that it is not the device discovery found.
void ReplacedOnItsNode(const Context& context, Outcome& outcome) {
  const struct {
    const char* what;
    rig::emulator::DeviceConfig replacement;
  } replacements[] = {
      {"another vendor's device 1234:5678", Other(0x1234, 0x5678)},
      {"another unit 1352:0120", Unit(0x0120, 0x40, 0x00)},
  };
  for (const auto& r : replacements) {
    const std::string label = std::string("replaced by ") + r.what;
    Units units = Make({Unit(0x0120, 0x01, 0xA0)});
    if (!PlugAll(units, outcome)) return;
    const std::string node = units[0]->NodePath();
    rig::process::WatchedRun run({context.target.program, "/c2"},
                                 rig::process::WatchedOutput::kStoppedTerminal);
    if (!run.WaitUntilIn(kWrite, 1)) {
      outcome.Expect(false, label + ": the count line never waited on the terminal");
      continue;
    }
    units[0]->Unplug();
    rig::emulator::EmulatedUnit replacement(r.replacement);
    std::string error;
    if (!replacement.Plug(error) || replacement.NodePath() != node) {
      outcome.Expect(false, label + ": the replacement did not get " + node + ": " + error +
                                replacement.NodePath());
      continue;
    }
    ExpectEnding(label, run.ReleaseAndFinish(), 1, CountText(1) + NotFoundText(), outcome);
    outcome.Expect(replacement.OutputReports() == 0,
                   label + ": the replacement got " + std::to_string(replacement.OutputReports()) +
                       " output reports");
  }
}

// With 0, 1 or 2 closed at start, no device may get one of them: the unit
// gets the poll commands and nothing else, neither the output's buffer
// once full mid-run nor the texts that the run's end writes out, and a
// closed standard output is an output that fails, which stops the run.
void ClosedStandardDescriptors(const Context& context, Outcome& outcome) {
  // More text than the output's buffer holds: 8192 bytes when standard
  // output is no file at the first text.
  constexpr int kCycles = 1000;
  const struct {
    const char* what;
    std::vector<int> closed;
    rig::emulator::Transport transport;
    std::uint32_t silentFrom;  // the unit's exchange from which it answers nothing
    int exitCode;
    // clang-format off
  } cases[] = {
      {"standard output closed, a unit silent from cycle 2", {1}, rig::emulator::Transport::kUhid, 3, 2},
      {"standard output closed, a USB unit", {1}, rig::emulator::Transport::kUsbGadget, 0, 3},
      {"0, 1 and 2 closed, a unit silent from cycle 2", {0, 1, 2}, rig::emulator::Transport::kUhid, 3, 2},
      {"standard input and error closed", {0, 2}, rig::emulator::Transport::kUhid, 0, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    rig::emulator::DeviceConfig config = Unit(0x0120, 0x01, 0xA0);
    config.transport = c.transport;
    config.answerDelay = {};
    config.fault = unitmodel::Fault::kSilent;
    config.faultAtExchange = c.silentFrom;
    Units units = Make({config});
    if (!PlugAll(units, outcome)) return;
    rig::process::WatchedRun run({context.target.program, "/c" + std::to_string(kCycles)},
                                 rig::process::WatchedOutput::kPipe, c.closed);
    const std::string out = c.exitCode == 0 ? WholeRun(config, kCycles) : "";
    ExpectEnding(c.what, run.ReleaseAndFinish(), c.exitCode, out, outcome);
    // The poll command that a silent unit leaves unanswered is one more.
    const std::uint32_t polls = units[0]->Exchanges() + (c.silentFrom != 0 ? 1 : 0);
    const std::uint32_t reports = units[0]->OutputReports();
    std::printf("  seen: %s: the unit got %u output reports, %u poll commands\n", c.what, reports,
                polls);
    outcome.Expect(reports == polls && (c.exitCode != 0 || polls == kCycles),
                   std::string(c.what) + ": the unit got " + std::to_string(reports) +
                       " output reports for " + std::to_string(polls) + " poll commands");
  }
}

// The unit's descriptor after as many logical minimums of 0 as make it
// this long; they change nothing.
std::vector<std::uint8_t> DescriptorOfLength(std::size_t length) {
  std::vector<std::uint8_t> descriptor;
  std::size_t padding = length - unitmodel::UnitDescriptor().size();
  if (padding % 2 != 0) {
    descriptor = {0x16, 0x00, 0x00};
    padding -= 3;
  }
  for (; padding > 0; padding -= 2) descriptor.insert(descriptor.end(), {0x15, 0x00});
  for (std::uint8_t byte : unitmodel::UnitDescriptor()) descriptor.push_back(byte);
  return descriptor;
}

// 4096 bytes, the kernel's largest descriptor, which its ioctl does not
// hand over; 4095 bytes, the largest that it does.
void LargestDescriptors(const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig largest = Unit(0x0120, 0x01, 0xA0);
  rig::emulator::DeviceConfig ioctlLargest = Unit(0x0121, 0x80, 0x3C);
  largest.descriptor = DescriptorOfLength(4096);
  ioctlLargest.descriptor = DescriptorOfLength(4095);
  Units units = Make({largest, ioctlLargest});
  if (!PlugAll(units, outcome)) return;
  rig::process::WatchedRun run({context.target.program, "/s0", "/s1", "/c2"},
                               rig::process::WatchedOutput::kPipe);
  ExpectEnding(
      "descriptors of 4096 and 4095 bytes", run.ReleaseAndFinish(), 0,
      Joined(Texts({CountText(2)}) + Lines({"0,0,01,a0", "0,1,80,3c", "1,0,02,a1", "1,1,01,3d"})),
      outcome);
}

// Output first, without a report ID; then input report 1 with the answers.
#define OUTPUT_THEN_ID_1                                                                          \
  0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, \
      0x09, 0x01, 0x91, 0x02, 0x85, 0x01, 0x09, 0x01, 0x81, 0x02

// Units that declare input report 2 beside the answers' report 1: of 8
// bytes, sent before each answer, in the answers' collection or in a
// second one; of 100 bytes, so that the input report length is 101 and
// each answer of 65 bytes is handed over zero-padded to it. And a unit
// whose answers are longer than it declares, which are refused.
void ReportsOfOtherLengths(const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig beside = Unit(0x0120, 0x01, 0xA0);
  rig::emulator::DeviceConfig secondCollection = Unit(0x0120, 0x10, 0x20);
  rig::emulator::DeviceConfig longer = Unit(0x0121, 0x80, 0x3C);
  beside.descriptor = {OUTPUT_THEN_ID_1, 0x85, 0x02, 0x95, 0x08, 0x09, 0x01, 0x81, 0x02, 0xC0};
  secondCollection.descriptor = {OUTPUT_THEN_ID_1,
                                 0xC0,
                                 0x09,
                                 0x02,
                                 0xA1,
                                 0x01,
                                 0x85,
                                 0x02,
                                 0x95,
                                 0x08,
                                 0x09,
                                 0x01,
                                 0x81,
                                 0x02,
                                 0xC0};
  longer.descriptor = {OUTPUT_THEN_ID_1, 0x85, 0x02, 0x95, 0x64, 0x09, 0x01, 0x81, 0x02, 0xC0};
  for (rig::emulator::DeviceConfig* config : {&beside, &secondCollection, &longer}) {
    config->inputReportId = 1;
  }
  beside.reportBeforeAnswer =
      secondCollection.reportBeforeAnswer = {2, 0x20, 0x55, 0x55, 0, 0x00, 0x00, 0x00, 0x00};
  Units units = Make({beside, secondCollection, longer});
  if (!PlugAll(units, outcome)) return;
  rig::process::WatchedRun run({context.target.program, "/s0", "/s1", "/s2", "/c2"},
                               rig::process::WatchedOutput::kPipe);
  ExpectEnding(
      "8-byte report 2 before each answer, alone and in a second collection; "
      "100-byte report 2 declared",
      run.ReleaseAndFinish(), 0,
      Joined(Texts({CountText(3)}) +
             Lines({"0,0,01,a0", "0,1,10,20", "0,2,80,3c", "1,0,02,a1", "1,1,20,21", "1,2,01,3d"})),
      outcome);

  rig::emulator::DeviceConfig excess = Unit(0x0120, 0x01, 0xA0);
  excess.answerExcess = 6;
  Units more = Make({excess});
  if (!PlugAll(more, outcome)) return;
  // The units above are there still, in slots 0 to 2.
  rig::process::WatchedRun refused({context.target.program, "/s3", "/c2"},
                                   rig::process::WatchedOutput::kPipe);
  ExpectEnding("answers 6 bytes longer than declared", refused.ReleaseAndFinish(), 2,
               CountText(4) + CommunicationErrorText(3), outcome);
}

// Whether out is the start of the whole run's text, cut at a line's end.
bool WholeLinesOf(const std::string& whole, const std::string& out) {
  return whole.compare(0, out.size(), out) == 0 && (out.empty() || out.back() == '\n');
}

// SIGINT or SIGTERM while the output cannot go on: the run ends by the
// signal at once, and what reached the output is the start of the whole
// run's text, whole lines only.
void InterruptWhileOutputWaits(const Context& context, Outcome& outcome) {
  const rig::emulator::DeviceConfig config = Unit(0x0120, 0x01, 0xA0);
  rig::emulator::DeviceConfig silent = config;
  silent.fault = unitmodel::Fault::kSilent;
  silent.faultAtExchange = 400;
  const struct {
    const char* what;
    rig::process::WatchedOutput output;
    int signal;
    bool silentUnit;
    // clang-format off
  } cases[] = {
      {"SIGINT, the count line waiting on a stopped terminal", rig::process::WatchedOutput::kStoppedTerminal, SIGINT,
       false},
      {"SIGINT, a write waiting on a full pipe", rig::process::WatchedOutput::kUnreadPipe, SIGINT, false},
      {"SIGTERM, a write waiting on a full pipe", rig::process::WatchedOutput::kUnreadPipe, SIGTERM, false},
      {"SIGTERM in the wait for a silent unit, lines held with the pipe full", rig::process::WatchedOutput::kUnreadPipe,
       SIGTERM, true},
  };
  // clang-format on
  constexpr int kCycles = 100000;
  for (const auto& c : cases) {
    Units units = Make({c.silentUnit ? silent : config});
    if (!PlugAll(units, outcome)) return;
    const rig::emulator::EmulatedUnit& unit = *units[0];
    rig::process::WatchedRun run({context.target.program, "/c" + std::to_string(kCycles)},
                                 c.output);
    // Past the last answer, in its wait or, after it, in the end's write:
    // the signal must end the run in either.
    const bool waiting = c.silentUnit ? run.WaitUntilIn(kWaitOrWrite, -1,
                                                        [&unit] { return unit.Exchanges() >= 399; })
                                      : run.WaitUntilOnOutput();
    if (!waiting) {
      outcome.Expect(false, std::string(c.what) + ": the run never came to wait there");
      continue;
    }
    const double signalled = run.Elapsed();
    run.Signal(c.signal);
    const rig::process::ChildResult ending = run.Finish();
    Seen(std::string(c.what) + " (signalled at " + std::to_string(signalled) + " s)", ending);
    const std::string whole = WholeRun(config, kCycles);
    outcome.Expect(
        !ending.timedOut && ending.termSignal == c.signal && WholeLinesOf(whole, ending.out),
        std::string(c.what) + ": expected the end by signal " + std::to_string(c.signal) +
            " and the start of the run's text in whole lines, got " + ending.Describe());
  }
}

// A pipe that the parent left non-blocking fills up, read only once the run
// waits for room in it: the run goes on when the reader takes it, and ends
// with 0 and every line.
void NonBlockingPipeThatFills(const Context& context, Outcome& outcome) {
  const rig::emulator::DeviceConfig config = Unit(0x0120, 0x01, 0xA0);
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  // Three blocks and more.
  constexpr int kCycles = 1000;
  rig::process::WatchedRun run({context.target.program, "/c" + std::to_string(kCycles)},
                               rig::process::WatchedOutput::kUnreadNonBlockingPipe);
  const bool waited = run.WaitUntilOnOutput();
  const rig::process::ChildResult ending = run.ReleaseAndFinish();
  Seen("a non-blocking pipe that fills", ending);
  outcome.Expect(waited, "a non-blocking pipe that fills: the run never waited for room in it");
  outcome.Expect(
      !ending.timedOut && ending.termSignal == 0 && ending.exitCode == 0 &&
          ending.out == WholeRun(config, kCycles),
      "a non-blocking pipe that fills: expected exit 0 and every line, got " + ending.Describe());
}

// The sizes that the writes to standard output returned, as strace wrote
// them down: "write(1, ...) = N".
std::vector<std::size_t> WrittenSizes(const std::string& trace) {
  std::vector<std::size_t> sizes;
  std::ifstream file(trace);
  for (std::string line; std::getline(file, line);) {
    const std::size_t equals = line.rfind(") = ");
    if (line.rfind("write(1, ", 0) != 0 || equals == std::string::npos) continue;
    sizes.push_back(std::stoul(line.substr(equals + 4)));
  }
  return sizes;
}

// Standard output on a file of an ext4 file system of 1024-byte blocks, the
// size the C library would give its buffer there: each write of the run
// ends a line and holds at most 4096 bytes, and the file holds every line.
void SmallBlockFileSystem(const Context& context, Outcome& outcome) {
  const rig::emulator::DeviceConfig config = Unit(0x0120, 0x01, 0xA0);
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  char folder[] = "/tmp/portpoll-small-blocks-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    outcome.Expect(false, "a file system of 1024-byte blocks: no folder for it");
    return;
  }
  const std::string image = std::string(folder) + "/image";
  const std::string mounted = std::string(folder) + "/mounted";
  const std::string trace = std::string(folder) + "/trace";
  mkdir(mounted.c_str(), 0700);
  // A fixed UUID and hash seed: mkfs would wait seconds for the young
  // guest's random numbers.
  const std::string id = "6f7c1e2a-0000-4000-8000-000000000001";
  const rig::process::ChildResult made =
      rig::process::RunChild({"/usr/sbin/mkfs.ext4", "-q", "-F", "-b", "1024", "-U", id, "-E",
                              "hash_seed=" + id, "-O", "^has_journal", image, "4M"},
                             InLocale("C.UTF-8"));
  const rig::process::ChildResult mount =
      rig::process::RunChild({"/usr/bin/mount", "-o", "loop", image, mounted}, InLocale("C.UTF-8"));
  if (made.exitCode != 0 || mount.exitCode != 0) {
    outcome.Expect(false, "a file system of 1024-byte blocks could not be made: " +
                              made.Describe() + "; " + mount.Describe());
    return;
  }
  const std::string path = mounted + "/readings.csv";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_blksize != 1024) {
    outcome.Expect(false, "a file system of 1024-byte blocks: its file has blocks of " +
                              std::to_string(status.st_blksize) + " bytes");
  }
  constexpr int kCycles = 1000;
  rig::process::ChildOptions options = InLocale("C.UTF-8");
  options.outFd = fd;
  const rig::process::ChildResult ending = rig::process::RunChild(
      {"/usr/bin/strace", "-o", trace, "-e", "trace=write", "-e", "signal=none",
       context.target.program, "/c" + std::to_string(kCycles)},
      options);
  close(fd);
  std::ifstream file(path, std::ios::binary);
  std::stringstream held;
  held << file.rdbuf();
  const std::string out = held.str();
  const std::vector<std::size_t> sizes = WrittenSizes(trace);
  std::string seen;
  std::size_t at = 0;
  bool whole = !sizes.empty();
  for (std::size_t size : sizes) {
    seen += (seen.empty() ? "" : ", ") + std::to_string(size);
    at += size;
    whole = whole && size <= 4096 && at <= out.size() && out[at - 1] == '\n';
  }
  std::printf("  seen: the writes into a file of 1024-byte blocks: %s bytes\n", seen.c_str());
  outcome.Expect(ending.exitCode == 0 && out == WholeRun(config, kCycles) && at == out.size(),
                 "a file system of 1024-byte blocks: expected exit 0 and every line, got " +
                     ending.Describe() + " and " + std::to_string(out.size()) +
                     " bytes in the file");
  outcome.Expect(whole,
                 "a file system of 1024-byte blocks: a write does not end a line or "
                 "holds more than 4096 bytes: " +
                     seen);
  umount(mounted.c_str());
  unlink(image.c_str());
  unlink(trace.c_str());
  rmdir(mounted.c_str());
  rmdir(folder);
}

}  // namespace

std::vector<Case> HostileCases() {
  return {
      {"a unit replaced on its node between discovery and the open", ReplacedOnItsNode},
      {"standard descriptors closed at start", ClosedStandardDescriptors},
      {"report descriptors of 4096 and 4095 bytes", LargestDescriptors},
      {"input reports of other lengths than the answers", ReportsOfOtherLengths},
      {"an interrupt while the output waits", InterruptWhileOutputWaits},
      {"a non-blocking pipe that fills", NonBlockingPipeThatFills},
      {"a file system of 1024-byte blocks", SmallBlockFileSystem},
  };
}

}  // namespace vmcases
