// The Linux portpoll's heap allocations on a uhid unit, counted by the
// rig's counter preloaded into the program as it ships: a run allocates as
// much with 1,000 cycles as with one or none, so no cycle allocates, the
// first included.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "child.h"
#include "expected_bytes.h"
#include "guest_case.h"

namespace vmcases {
namespace {

constexpr char kCountFile[] = "/tmp/portpoll-heap-count";

// Arguments of one length, so that the command line costs the same.
void SameAllocationsWhateverTheCycles(const Context& context, Outcome& outcome) {
  const rig::emulator::DeviceConfig config = Unit(0x0120, 0x01, 0xA0);
  Units units = Make({config});
  if (!PlugAll(units, outcome)) return;
  const struct {
    const char* argument;
    int cycles;
  } runs[] = {{"/c0000", 0}, {"/c0001", 1}, {"/c1000", 1000}};
  std::string counts;
  long long first = -1;
  bool same = true;
  for (const auto& run : runs) {
    units[0]->ResetCounts();
    unlink(kCountFile);
    const std::string locale = "ja_JP.UTF-8";
    rig::process::ChildOptions options = InLocale(locale);
    options.environment.push_back(std::string("LD_PRELOAD=") + PORTPOLL_HEAP_COUNTER);
    options.environment.push_back(std::string("PORTPOLL_HEAP_COUNT_FILE=") + kCountFile);
    const rig::process::ChildResult result =
        rig::process::RunChild({context.target.program, run.argument}, options);
    const std::string out = Expected(context.target, {WholeRun(config, run.cycles)}, locale);
    outcome.Expect(result.out == out && result.exitCode == 0 && result.err.empty(),
                   std::string("portpoll ") + run.argument + " under " + locale +
                       " with the heap counter: expected exit 0, output of " +
                       std::to_string(out.size()) + " bytes; got " + result.Describe());
    long long count = -1;
    std::ifstream(kCountFile) >> count;
    counts += std::string(counts.empty() ? "" : ", ") + run.argument + " " +
              (count < 0 ? "none written" : std::to_string(count));
    if (first < 0) first = count;
    same = same && count >= 0 && count == first;
  }
  std::printf("  seen: heap allocations per run: %s\n", counts.c_str());
  outcome.Expect(same,
                 "heap allocations per run were to be the same, the first cycle "
                 "allocating nothing: " +
                     counts);
}

}  // namespace

std::vector<Case> HeapCases() {
  return {
      {"heap allocations of runs of 0, 1 and 1,000 cycles on a uhid unit: the same",
       SameAllocationsWhateverTheCycles},
  };
}

}  // namespace vmcases
