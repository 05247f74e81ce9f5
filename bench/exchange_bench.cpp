// Time and heap allocations per exchange and per cycle of four units, after
// the links are open, as the polling run does them.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"
#include "bench_hosts.h"
#include "counting_host.h"
#include "open_units.h"
#include "poll_command.h"
#include "reading_line.h"
#include "stdout_to_null.h"

namespace bench {
namespace {

using portpoll::kMaxDevices;
using portpoll::kPayloadSize;
using portpoll::kPort0Byte;
using portpoll::kPort1Byte;

// Counts are reported as totals over the timed iterations, so that a single
// allocation in a long run still shows.
benchmark::Counter Total(std::uint64_t count) {
  return benchmark::Counter(static_cast<double>(count));
}

void BM_Exchange(benchmark::State& state, HostKind kind) {
  BenchHost hosts(kind, 1);
  OpenUnits units(hosts.host());
  if (units.count() != 1) return state.SkipWithError("the unit did not open");
  std::uint8_t command[kPayloadSize] = {};
  std::uint8_t reply[kPayloadSize] = {};
  portpoll::SetPollCommand(command);

  const std::uint64_t allocationsBefore = AllocationCount();
  for (auto _ : state) {
    if (!units.link(0).Exchange(command, reply)) {
      return state.SkipWithError("an exchange failed");
    }
    benchmark::DoNotOptimize(reply);
  }
  state.counters["allocs"] = Total(AllocationCount() - allocationsBefore);
}
BENCHMARK_CAPTURE(BM_Exchange, sim, HostKind::kSim);
BENCHMARK_CAPTURE(BM_Exchange, echo, HostKind::kEcho);

// One cycle as the run has it: per unit the poll command, the exchange and
// the reading line, written to standard output (here /dev/null).
bool Cycle(OpenUnits& units, const portpoll::ReadingLine& line, std::int32_t cycle) {
  std::uint8_t command[kPayloadSize] = {};
  std::uint8_t reply[kPayloadSize] = {};
  for (int slot = 0; slot < kMaxDevices; ++slot) {
    portpoll::SetPollCommand(command);
    if (!units.link(slot).Exchange(command, reply)) return false;
    line.Write(cycle, slot, reply[kPort0Byte], reply[kPort1Byte]);
  }
  return true;
}

void RunCycles(benchmark::State& state, OpenUnits& units) {
  StdoutToNull quiet;
  const portpoll::ReadingLine line;
  std::int32_t cycle = 0;
  for (auto _ : state) {
    if (!Cycle(units, line, cycle++)) return state.SkipWithError("an exchange failed");
  }
}

void BM_Cycle(benchmark::State& state, HostKind kind) {
  BenchHost hosts(kind, kMaxDevices);
  OpenUnits units(hosts.host());
  if (units.count() != kMaxDevices) return state.SkipWithError("a unit did not open");
  const std::uint64_t allocationsBefore = AllocationCount();
  RunCycles(state, units);
  state.counters["allocs"] = Total(AllocationCount() - allocationsBefore);
}
BENCHMARK_CAPTURE(BM_Cycle, sim, HostKind::kSim);
BENCHMARK_CAPTURE(BM_Cycle, echo, HostKind::kEcho);

// The same cycles behind a counting host: which allocations are the
// program's and which the host's, and how many transfers reach the host.
void BM_CycleAccounted(benchmark::State& state, HostKind kind) {
  BenchHost hosts(kind, kMaxDevices);
  CountingHost counting(hosts.host());
  OpenUnits units(counting);
  if (units.count() != kMaxDevices) return state.SkipWithError("a unit did not open");
  const HostCounts before = counting.counts();
  const std::uint64_t allocationsBefore = AllocationCount();
  RunCycles(state, units);
  const std::uint64_t allocations = AllocationCount() - allocationsBefore;
  const HostCounts& after = counting.counts();
  const std::uint64_t hostAllocations = after.allocations - before.allocations;
  state.counters["program_allocs"] = Total(allocations - hostAllocations);
  state.counters["host_allocs"] = Total(hostAllocations);
  state.counters["writes"] = Total(after.writes - before.writes);
  state.counters["reads"] = Total(after.reads - before.reads);
}
BENCHMARK_CAPTURE(BM_CycleAccounted, sim, HostKind::kSim);
BENCHMARK_CAPTURE(BM_CycleAccounted, echo, HostKind::kEcho);

}  // namespace
}  // namespace bench
