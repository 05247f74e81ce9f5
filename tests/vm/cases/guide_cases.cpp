// The batch examples of the guides, as the guides give them (read from
// them when the cases are built), in Wine's cmd with portpoll.exe and a
// unit: a complete run and a failed exchange, the codes that Wine without
// units cannot give. Wine's findstr writes nothing, so what the CSV recipe
// keeps is not judged here; the file the program wrote is.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "expected_bytes.h"
#include "guest_case.h"
#include "port_levels.h"

namespace vmcases {
namespace {

constexpr int kCycles = 100;  // the examples' /c100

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

// The count line and the lines of slot 0 for the cycles that went
// through, the unit's exchanges counted on from earlier runs.
std::vector<std::string> RunTexts(const rig::emulator::DeviceConfig& config, std::uint32_t before,
                                  int cycles) {
  std::vector<std::string> texts{CountText(1)};
  for (int cycle = 0; cycle < cycles; ++cycle) {
    const std::uint32_t n = before + static_cast<std::uint32_t>(cycle);
    char line[32];
    std::snprintf(line, sizeof(line), "%d,0,%02x,%02x\n", cycle,
                  unitmodel::PortLevel(config.ports, 0, n), unitmodel::PortLevel(config.ports, 1, n));
    texts.push_back(line);
  }
  return texts;
}

struct BatchRun {
  const char* guide;
  const char* example;
  const char* file;     // what the program's output went to
  const char* printed;  // the example's own words, "" for none
  int cycles;           // the cycles before the run ends
  int exitCode;
};

// The unit is unplugged instead of its answer in the last run's cycle 50.
void GuideBatchExamples(const Context& context, Outcome& outcome) {
  rig::emulator::DeviceConfig config = Unit(0x0120, 0x01, 0xA0);
  config.fault = unitmodel::Fault::kGoneUnanswered;
  constexpr BatchRun kRuns[] = {
      {"README.md", "cmd-exit-code", "readings.csv", "", kCycles, 0},
      {"README.ja.md", "cmd-exit-code", "readings.csv", "", kCycles, 0},
      {"README.md", "cmd-csv", "run.txt", "", kCycles, 0},
      {"README.ja.md", "cmd-csv", "run.txt", "portpoll ended with 2\r\n", 50, 2},
  };
  config.faultAtExchange = 3 * kCycles + 51;
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  Session session(context.target, units, outcome);
  if (!session.Ready()) return;
  std::uint32_t before = 0;
  for (const BatchRun& run : kRuns) {
    const std::string script = Example(run.guide, run.example);
    const std::string what = std::string(run.guide) + " " + run.example;
    outcome.Expect(!script.empty(), what + ": no example read at build time");
    std::string folder;
    const rig::process::ChildResult result = session.RunBatch(script, "ja_JP.UTF-8", folder);
    std::vector<std::string> texts = RunTexts(config, before, run.cycles);
    if (run.exitCode == 2) texts.push_back(CommunicationErrorText(0));
    const std::string written = FileText(folder + "/" + run.file);
    outcome.Expect(result.exitCode == run.exitCode && result.out == run.printed &&
                       result.err.empty(),
                   what + " in cmd: expected exit " + std::to_string(run.exitCode) +
                       ", printed: " + run.printed + "got " + result.Describe());
    outcome.Expect(written == Expected(context.target, texts, "ja_JP.UTF-8"),
                   what + ": " + run.file + " holds " + written);
    before += static_cast<std::uint32_t>(run.cycles);
  }
}

}  // namespace

std::vector<Case> GuideCases() {
  return {{"the guides' batch examples in cmd: a complete run, then a failed exchange",
           GuideBatchExamples}};
}

}  // namespace vmcases
