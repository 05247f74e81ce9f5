// Time and heap allocations per reading line, formatted as wide text and
// converted through the locale onto a buffered standard output.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"
#include "stdout_to_null.h"
#include "text_output.h"

namespace bench {
namespace {

void BM_ReadingLine(benchmark::State& state) {
  StdoutToNull quiet;
  std::int32_t cycle = 0;
  const std::uint64_t allocationsBefore = AllocationCount();
  for (auto _ : state) {
    // Cycle numbers grow as in a long run, so the lines grow with them.
    const int slot = cycle & 3;
    const unsigned port = static_cast<unsigned>(cycle) & 0xFF;
    benchmark::DoNotOptimize(
        portpoll::WriteText(L"%i,%i,%02x,%02x\n", cycle, slot, port, port ^ 0x5A));
    ++cycle;
  }
  // A total over the timed lines, so that a single allocation still shows.
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - allocationsBefore));
}
BENCHMARK(BM_ReadingLine);

}  // namespace
}  // namespace bench
