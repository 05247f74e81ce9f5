// FindDevices over N HID interfaces of another vendor plus one unit: on a
// host that opens a path in constant time, the cost per interface should
// stay flat as N grows.
#include <benchmark/benchmark.h>

#include "bench_hosts.h"
#include "device_path_list.h"

namespace bench {
namespace {

void BM_FindDevices(benchmark::State& state, HostKind kind) {
  const int others = static_cast<int>(state.range(0));
  BenchHost hosts(kind, 1, others);
  standin::UseHost(&hosts.host());
  for (auto _ : state) {
    portpoll::DevicePathList list;
    if (portpoll::FindDevices(list) != 1) {
      state.SkipWithError("the unit was not found");
      break;
    }
  }
  standin::UseHost(nullptr);

  const int interfaces = others + 1;
  state.SetComplexityN(interfaces);
  state.counters["per_interface"] = benchmark::Counter(
      interfaces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_FindDevices, echo, HostKind::kEcho)
    ->Arg(1)
    ->Arg(64)
    ->Arg(1024)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_FindDevices, sim, HostKind::kSim)
    ->Arg(1)
    ->Arg(64)
    ->Arg(1024)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace bench
