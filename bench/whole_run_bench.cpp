// Heap allocations of a whole polling run on an echo unit, as the command
// line asks for it: runs of 0, 1 and 1000 cycles, given as arguments of one
// length, make the same number when the first cycle allocates nothing.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"
#include "bench_hosts.h"
#include "command_line.h"
#include "host.h"
#include "polling_run.h"
#include "run_outcome.h"
#include "stdout_to_null.h"

namespace bench {
namespace {

void BM_WholeRun(benchmark::State& state, const wchar_t* cycles) {
  BenchHost hosts(HostKind::kEcho, 1);
  wchar_t program[] = L"portpoll";
  wchar_t count[16] = {};
  for (int i = 0; cycles[i] && i < 15; ++i) count[i] = cycles[i];
  wchar_t* argv[] = {program, count};
  const auto settings = portpoll::ParseCommandLine(2, argv);
  if (!settings) return state.SkipWithError("the command line was refused");
  StdoutToNull quiet;
  standin::UseHost(&hosts.host());
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = AllocationCount();
    if (portpoll::RunPolling(*settings) != portpoll::RunOutcome::kCompleted) {
      standin::UseHost(nullptr);
      return state.SkipWithError("the run failed");
    }
    allocations += AllocationCount() - before;
  }
  standin::UseHost(nullptr);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations));
}
BENCHMARK_CAPTURE(BM_WholeRun, c0000, L"/c0000");
BENCHMARK_CAPTURE(BM_WholeRun, c0001, L"/c0001");
BENCHMARK_CAPTURE(BM_WholeRun, c1000, L"/c1000");

}  // namespace
}  // namespace bench
