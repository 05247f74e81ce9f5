// The guest program of the VM comparison. Plugs one emulated unit, then runs
// portpoll, the hidapi poller and the bare loop on it in turns, each for the
// same number of exchanges, and prints on the console, per program, the
// exchanges per second, the CPU time per exchange and the system calls per
// exchange. The hidapi poller and the bare loop run once more with their
// reads bounded as portpoll's are, and the Windows portpoll.exe, when
// given, runs under Wine in the same turns (its rate only: Wine's server,
// which does a share of its work, is no child of the run).
//
// A run's time includes starting the program; a run of 0 exchanges is timed
// beside it and taken off, so that the rate is that of the exchanges alone.
// The CPU time is the kernel's account of the program's user and system
// time, taken off the same way. The bare loop runs twice: as it is, and
// writing a reading line per exchange converted as wide text, the way
// portpoll once wrote it, which tells what that conversion costs here.
#include <dirent.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "emulated_unit.h"
#include "wine_session.h"

namespace {

constexpr char kStraceSummary[] = "/tmp/strace-summary";

struct Options {
  std::string portpoll, hidapi, bare, strace;
  long exchanges = 2000;
  int rounds = 15;
  // Fewer exchanges suffice under strace: the calls per exchange are fixed.
  long traced = 2000;
  vmunit::Transport transport = vmunit::Transport::kUhid;
  // HID devices of another vendor plugged beside the unit for the time of
  // portpoll's discovery; 0: none.
  int others = 0;
  // portpoll.exe of each Windows build, its Wine loader, and the prefix
  // made on the host; none: no Windows runs.
  std::string exeX64, wineX64, exeX86, wineX86, prefix;
};

// The pollers and the unit's thread all run on this CPU: where the scheduler
// puts them otherwise changes from run to run, and with it the cost of every
// wake-up.
constexpr int kCpu = 0;

// Keeps the calling thread, and the threads and processes it starts, on kCpu.
void StayOnOneCpu() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(kCpu, &set);
  sched_setaffinity(0, sizeof(set), &set);
}

struct Command {
  std::vector<std::string> arguments;
  std::vector<std::string> environment{"LANG=C.UTF-8"};
};

struct Poller {
  std::string name;
  // The run of n exchanges.
  std::function<Command(long n)> command;
  bool windows = false;
};

Command PortpollCommand(const Options& o, long n) {
  return {{o.portpoll, "/c" + std::to_string(n)}};
}

void Say(const std::string& key, const std::string& value) {
  std::printf("portpoll-bench: %s %s\n", key.c_str(), value.c_str());
  std::fflush(stdout);
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Far longer than any run takes (2000 exchanges under Wine: about 30 s), so
// that a run that hangs fails the bench and says which.
constexpr std::chrono::seconds kRunLimit{120};

// Runs the command with its standard output on /dev/null and its error
// stream on the console.
rig::ChildResult Run(const Command& command) {
  rig::ChildOptions options;
  options.environment = command.environment;
  options.out = rig::Stream::kDiscard;
  options.err = rig::Stream::kInherit;
  options.limit = kRunLimit;
  return rig::RunChild(command.arguments, options);
}

struct RunTimes {
  double seconds;
  double cpuSeconds;
};

// Wall and CPU time of one run; exits the guest program when the run fails
// or the unit did not answer exactly n poll commands.
RunTimes TimedRun(const Command& command, long n, vmunit::EmulatedUnit& unit) {
  const std::uint32_t before = unit.Exchanges();
  const double start = Now();
  const rig::ChildResult ran = Run(command);
  const double seconds = Now() - start;
  // The unit counts an answer just after sending it, so the poller may have
  // ended before the count of its last exchange.
  long answered = static_cast<long>(unit.Exchanges() - before);
  for (int wait = 0; answered < n && wait < 100; ++wait) {
    usleep(10000);
    answered = static_cast<long>(unit.Exchanges() - before);
  }
  if (ran.exitCode != 0 || answered != n) {
    std::string call;
    for (const std::string& word : command.arguments) call += (call.empty() ? "" : " ") + word;
    Say("error", call + ": " + ran.Ended() + " after " + std::to_string(answered) + " of " +
                     std::to_string(n) + " exchanges");
    std::exit(1);
  }
  return {seconds, ran.cpuSeconds};
}

// System calls by name in strace's summary.
std::map<std::string, long> SyscallCounts(const Command& command, long n,
                                          vmunit::EmulatedUnit& unit, const Options& o) {
  Command traced = command;
  traced.arguments = {o.strace, "-c", "-f", "-o", kStraceSummary};
  traced.arguments.insert(traced.arguments.end(), command.arguments.begin(),
                          command.arguments.end());
  TimedRun(traced, n, unit);
  std::map<std::string, long> counts;
  std::ifstream summary(kStraceSummary);
  for (std::string line; std::getline(summary, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // % time, seconds, usecs/call, calls, [errors], syscall
    if (words.size() < 5 || !std::isdigit(static_cast<unsigned char>(words[0][0]))) continue;
    counts[words.back()] = std::atol(words[3].c_str());
  }
  return counts;
}

void ReportSyscalls(const Poller& poller, const Options& o, vmunit::EmulatedUnit& unit) {
  const auto idle = SyscallCounts(poller.command(0), 0, unit, o);
  const auto busy = SyscallCounts(poller.command(o.traced), o.traced, unit, o);
  std::ostringstream text;
  for (const auto& [name, calls] : busy) {
    const auto found = idle.find(name);
    const long extra = calls - (found == idle.end() ? 0 : found->second);
    if (name == "total" || extra * 100 < o.traced) continue;
    text << ' ' << name << '=' << static_cast<double>(extra) / static_cast<double>(o.traced);
  }
  const double total = static_cast<double>(busy.at("total") - idle.at("total"));
  Say("syscalls " + poller.name, std::to_string(total / static_cast<double>(o.traced)) +
                                     text.str());
}

// The median, then every value in the order taken.
std::string Summary(const std::vector<double>& values) {
  std::ostringstream text;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  text << sorted[sorted.size() / 2];
  for (double value : values) text << ' ' << value;
  return text.str();
}

// A USB unit's interrupt endpoints and the interval that the kernel polls
// each at, as its USB interface in sysfs says: "interval ep_01 1ms ep_81 1ms".
void SayEndpointIntervals(const std::string& node) {
  const std::string interface =
      "/sys/class/hidraw/" + node.substr(node.rfind('/') + 1) + "/device/..";
  std::vector<std::string> endpoints;
  // The interface's endpoint folders may come a moment after the node.
  for (int wait = 0; endpoints.empty() && wait < 100; ++wait) {
    if (DIR* folder = opendir(interface.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        if (std::string(entry->d_name).rfind("ep_", 0) == 0) endpoints.push_back(entry->d_name);
      }
      closedir(folder);
    }
    if (endpoints.empty()) usleep(10000);
  }
  std::sort(endpoints.begin(), endpoints.end());
  std::string text;
  for (const std::string& endpoint : endpoints) {
    std::ifstream interval(interface + "/" + endpoint + "/interval");
    std::string value;
    if (std::getline(interval, value)) text += " " + endpoint + " " + value;
  }
  Say("interval usb", text.empty() ? "unknown" : text.substr(1));
}

// Seconds of portpoll's runs of 0 cycles (discovery, open, close): the
// median of a few.
double DiscoverySeconds(const Options& o, vmunit::EmulatedUnit& unit) {
  std::vector<double> seconds;
  for (int run = 0; run < 11; ++run) {
    seconds.push_back(TimedRun(PortpollCommand(o, 0), 0, unit).seconds);
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// portpoll's run of 0 cycles with the unit alone, then with o.others HID
// devices of another vendor beside it: "discovery seconds ALONE WITH N".
void ReportDiscovery(const Options& o, vmunit::EmulatedUnit& unit) {
  const double alone = DiscoverySeconds(o, unit);
  std::vector<std::unique_ptr<vmunit::EmulatedUnit>> others;
  for (int i = 0; i < o.others; ++i) {
    vmunit::UnitSpec config;
    config.vendorId = 0x1234;
    config.productId = 0x5678;
    others.push_back(std::make_unique<vmunit::EmulatedUnit>(config));
    std::string error;
    if (!others.back()->Plug(error)) {
      Say("error", "another device: " + error);
      std::exit(1);
    }
  }
  const double with = DiscoverySeconds(o, unit);
  Say("discovery seconds", std::to_string(alone) + " " + std::to_string(with) + " " +
                               std::to_string(o.others));
}

bool ReadOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--portpoll") o.portpoll = value;
    else if (key == "--hidapi") o.hidapi = value;
    else if (key == "--bare") o.bare = value;
    else if (key == "--strace") o.strace = value;
    else if (key == "--exchanges") o.exchanges = std::atol(value.c_str());
    else if (key == "--rounds") o.rounds = std::atoi(value.c_str());
    else if (key == "--traced") o.traced = std::atol(value.c_str());
    else if (key == "--others") o.others = std::atoi(value.c_str());
    else if (key == "--exe-x64") o.exeX64 = value;
    else if (key == "--wine-x64") o.wineX64 = value;
    else if (key == "--exe-x86") o.exeX86 = value;
    else if (key == "--wine-x86") o.wineX86 = value;
    else if (key == "--prefix") o.prefix = value;
    else if (key == "--transport" && (value == "uhid" || value == "usb")) {
      o.transport = value == "usb" ? vmunit::Transport::kUsbGadget : vmunit::Transport::kUhid;
    }
    else return false;
  }
  return !o.portpoll.empty() && !o.hidapi.empty() && !o.bare.empty() &&
         !o.strace.empty() && o.exchanges > 0 && o.rounds > 0 && o.traced > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ReadOptions(argc, argv, o)) {
    std::printf("usage: %s --portpoll P --hidapi P --bare P --strace P "
                "[--exchanges N] [--rounds N] [--traced N] [--transport uhid|usb] "
                "[--others N] [--prefix P [--exe-x64 P --wine-x64 P] "
                "[--exe-x86 P --wine-x86 P]]\n",
                argv[0]);
    return 2;
  }
  // Before the unit's thread starts: it and every poller inherit the CPU.
  StayOnOneCpu();
  vmunit::UnitSpec config;
  config.transport = o.transport;
  vmunit::EmulatedUnit unit{config};
  std::string error;
  if (!unit.Plug(error)) {
    Say("error", error);
    return 1;
  }
  const std::string& node = unit.NodePath();
  if (o.transport == vmunit::Transport::kUsbGadget) SayEndpointIntervals(node);
  const auto onNode = [&node](const std::string& program, const char* mode) {
    return [program, mode, &node](long n) {
      Command command{{program, node, std::to_string(n)}};
      if (*mode) command.arguments.push_back(mode);
      return command;
    };
  };
  std::vector<Poller> pollers = {
      {"portpoll", [&o](long n) { return PortpollCommand(o, n); }},
      {"hidapi", onNode(o.hidapi, "")},
      {"hidapi+timeout", onNode(o.hidapi, "timeout")},
      {"bare", onNode(o.bare, "")},
      {"bare+wait", onNode(o.bare, "wait")},
      {"bare+lines", onNode(o.bare, "lines")}};

  // After the unit is plugged: Wine lists the units once, as it starts.
  std::unique_ptr<vmwine::WineSession> wine;
  for (const auto& [name, exe, loader] :
       {std::tuple{"portpoll.exe-x64", o.exeX64, o.wineX64},
        std::tuple{"portpoll.exe-x86", o.exeX86, o.wineX86}}) {
    if (exe.empty() || o.prefix.empty()) continue;
    if (!wine) {
      wine = std::make_unique<vmwine::WineSession>(o.prefix, loader);
      if (!wine->Error().empty()) {
        Say("error", wine->Error());
        return 1;
      }
    }
    const vmwine::WineSession& session = *wine;
    pollers.push_back({name,
                       [exe, loader, &session](long n) {
                         return Command{{loader, exe, "/c" + std::to_string(n)},
                                        session.Environment("C.UTF-8")};
                       },
                       true});
  }

  // A first run of each, not counted, warms the VM's translation caches.
  for (const Poller& poller : pollers) TimedRun(poller.command(o.exchanges), o.exchanges, unit);
  // In turns, each round starting with another program, so that none has a
  // slow moment of the host to itself; ratios are taken within a round.
  std::map<std::string, std::vector<double>> rates;
  std::map<std::string, std::vector<double>> cpuMicroseconds;
  const double exchanges = static_cast<double>(o.exchanges);
  for (int round = 0; round < o.rounds; ++round) {
    for (std::size_t k = 0; k < pollers.size(); ++k) {
      const Poller& poller = pollers[(k + static_cast<std::size_t>(round)) % pollers.size()];
      const RunTimes idle = TimedRun(poller.command(0), 0, unit);
      const RunTimes busy = TimedRun(poller.command(o.exchanges), o.exchanges, unit);
      rates[poller.name].push_back(exchanges / (busy.seconds - idle.seconds));
      cpuMicroseconds[poller.name].push_back((busy.cpuSeconds - idle.cpuSeconds) * 1e6 /
                                             exchanges);
    }
  }
  for (const Poller& poller : pollers) {
    Say("rate " + poller.name, Summary(rates[poller.name]));
    if (!poller.windows) Say("cpu " + poller.name, Summary(cpuMicroseconds[poller.name]));
  }
  for (const Poller& other : pollers) {
    std::vector<double> ratios;
    for (int round = 0; round < o.rounds; ++round) {
      ratios.push_back(rates["portpoll"][round] / rates[other.name][round]);
    }
    if (other.name != "portpoll") Say("ratio " + other.name, Summary(ratios));
  }
  for (const Poller& poller : pollers) {
    if (!poller.windows) ReportSyscalls(poller, o, unit);
  }
  if (o.others > 0) ReportDiscovery(o, unit);
  Say("exchanges", std::to_string(o.exchanges) + " rounds " + std::to_string(o.rounds) +
                       " traced " + std::to_string(o.traced));
  return 0;
}
