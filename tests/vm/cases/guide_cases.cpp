// The batch examples of the guides, as the guides give them (read from
// them when the cases are built), in Wine's cmd with portpoll.exe and a
// unit: complete runs and a failed exchange, the codes that Wine without
// units cannot give, and what the recipes keep in their files.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "expected_bytes.h"
#include "guest_case.h"
#include "port_levels.h"

namespace vmcases {
namespace {

constexpr int kCycles = 100;     // the examples' /c100
constexpr int kStampedRuns = 2;  // in place of the time-stamp recipe's 100 runs of /c1

std::string Example(const std::string& guide, const std::string& name) {
  std::ifstream file(std::string(PORTPOLL_GUIDE_EXAMPLES) + "/" + guide + "." + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return file ? text.str() : "(no " + path + ")";
}

// The reading line of slot 0 in a cycle, the unit's exchanges counted on
// from earlier runs.
std::string Reading(const rig::emulator::DeviceConfig& config, int cycle, std::uint32_t exchange) {
  char line[32];
  std::snprintf(line, sizeof(line), "%d,0,%02x,%02x\n", cycle,
                unitmodel::PortLevel(config.ports, 0, exchange),
                unitmodel::PortLevel(config.ports, 1, exchange));
  return line;
}

std::vector<std::string> Readings(const rig::emulator::DeviceConfig& config, std::uint32_t before,
                                  int cycles) {
  std::vector<std::string> lines;
  for (int cycle = 0; cycle < cycles; ++cycle)
    lines.push_back(Reading(config, cycle, before + static_cast<std::uint32_t>(cycle)));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// The stamped lines less their stamps, each up to its first comma.
std::string Unstamped(const std::string& file) {
  std::istringstream lines(file);
  std::string line, text;
  while (std::getline(lines, line)) {
    const std::size_t comma = line.find(',');
    text += comma == std::string::npos ? "(no stamp: " + line + ")" : line.substr(comma + 1) + "\n";
  }
  return text;
}

struct BatchRun {
  const char* guide;
  const char* example;
  const char* locale;
  const char* file;     // what the example keeps: the program's output or readings.csv
  const char* printed;  // what the example prints, nullptr for the count line shown again
  int cycles;           // the cycles before the run ends
  int exitCode;         // -1 where the guide gives the example no code of its own
};

// What a run's file holds: the program's output, or the reading lines that
// the recipe keeps (a time-stamped run is cycle 0 of its own, and its stamps
// are taken off).
std::string ExpectedFile(const Context& context, const rig::emulator::DeviceConfig& config,
                         const BatchRun& run, std::uint32_t before) {
  if (std::string(run.file) == "run.txt")
    return Expected(context.target, Texts({CountText(1)}) + Readings(config, before, run.cycles),
                    run.locale);
  if (std::string(run.example) != "cmd-timestamps")
    return WithCrLf(Joined(Readings(config, before, run.cycles)));
  std::vector<std::string> lines;
  for (int n = 0; n < run.cycles; ++n)
    lines.push_back(Reading(config, 0, before + static_cast<std::uint32_t>(n)));
  return WithCrLf(Joined(lines));
}

// The unit is unplugged instead of its answer in the last run's cycle 50.
// Under en_US.UTF-8 the count text is cut and the first reading follows
// it; under ja_JP.UTF-8 the recipes show the count line again, in Wine's
// cmd garbled, so only its being one line is judged.
void GuideBatchExamples(const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig config = Unit(0x0120, 0x01, 0xA0);
  config.fault = unitmodel::Fault::kGoneUnanswered;
  constexpr BatchRun kRuns[] = {
      {"README.md", "cmd-exit-code", "ja_JP.UTF-8", "run.txt", "", kCycles, 0},
      {"README.ja.md", "cmd-exit-code", "ja_JP.UTF-8", "run.txt", "", kCycles, 0},
      {"README.md", "cmd-csv", "ja_JP.UTF-8", "readings.csv", nullptr, kCycles, -1},
      {"README.ja.md", "cmd-timestamps", "ja_JP.UTF-8", "readings.csv", "", kStampedRuns, -1},
      {"README.ja.md", "cmd-csv", "en_US.UTF-8", "readings.csv",
       "portpoll ended with 2\r\nUSB-IO2(0)\r\n", 50, -1},
  };
  config.faultAtExchange = 3 * kCycles + kStampedRuns + 51;
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome, static_cast<int>(std::size(kRuns)));
  if (!session.Ready()) return;
  std::uint32_t before = 0;
  for (const BatchRun& run : kRuns) {
    const std::string what = std::string(run.guide) + " " + run.example + " under " + run.locale;
    std::string script = Example(run.guide, run.example);
    outcome.Expect(!script.empty(), what + ": no example read at build time");
    const bool stamped = std::string(run.example) == "cmd-timestamps";
    if (stamped) {
      const std::size_t loop = script.find("(1,1,100)");
      outcome.Expect(loop != std::string::npos, what + ": no loop of 100 runs to shorten");
      if (loop != std::string::npos)
        script.replace(loop, 9, "(1,1," + std::to_string(kStampedRuns) + ")");
    }
    std::string folder;
    const rig::process::ChildResult result = session.RunBatch(script, run.locale, folder);
    const bool printedOk =
        run.printed ? result.out == run.printed
                    : result.out.size() > 2 && result.out.find("\r\n") == result.out.size() - 2;
    outcome.Expect(
        (run.exitCode < 0 || result.exitCode == run.exitCode) && printedOk && result.err.empty(),
        what + " in cmd: expected exit " + std::to_string(run.exitCode) + ", printed " +
            (run.printed ? run.printed : "one line") + "; got " + result.Describe());
    const std::string written = FileText(folder + "/" + run.file);
    const std::string kept = stamped ? Unstamped(written) : written;
    outcome.Expect(kept == ExpectedFile(context, config, run, before),
                   what + ": " + run.file + " holds " + written);
    before += static_cast<std::uint32_t>(run.cycles);
  }
}

}  // namespace

std::vector<Case> GuideCases() {
  return {{"the guides' batch examples in cmd: complete runs, time stamps, then a failed exchange",
           GuideBatchExamples}};
}

}  // namespace vmcases
