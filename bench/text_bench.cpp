// Time and heap allocations per reading line onto a buffered standard
// output: as the run writes it, and converted as the other texts are.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"
#include "reading_line.h"
#include "stdout_to_null.h"
#include "text_output.h"

namespace bench {
namespace {

// Cycle numbers grow as in a long run, so the lines grow with them.
template <typename WriteLine>
void WriteLines(benchmark::State& state, WriteLine write) {
  StdoutToNull quiet;
  std::int32_t cycle = 0;
  const std::uint64_t allocationsBefore = AllocationCount();
  for (auto _ : state) {
    const std::uint8_t port = static_cast<std::uint8_t>(cycle);
    write(cycle, cycle & 3, port, static_cast<std::uint8_t>(port ^ 0x5A));
    benchmark::ClobberMemory();
    ++cycle;
  }
  // A total over the timed lines, so that a single allocation still shows.
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - allocationsBefore));
}

void BM_ReadingLine(benchmark::State& state) {
  const portpoll::ReadingLine line;
  WriteLines(state, [&line](std::int32_t cycle, std::int32_t slot, std::uint8_t first,
                            std::uint8_t second) { line.Write(cycle, slot, first, second); });
}
BENCHMARK(BM_ReadingLine);

void BM_ReadingLineConverted(benchmark::State& state) {
  WriteLines(state, [](std::int32_t cycle, std::int32_t slot, std::uint8_t first,
                       std::uint8_t second) {
    benchmark::DoNotOptimize(portpoll::WriteText(L"%i,%i,%02x,%02x\n", cycle, slot, first, second));
  });
}
BENCHMARK(BM_ReadingLineConverted);

}  // namespace
}  // namespace bench
