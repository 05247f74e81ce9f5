// The in-process benchmarks, run with the program's own output set-up.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>

#include "allocation_counter.h"

namespace {

// The program's standard output to a pipe: fully buffered in blocks of
// this size.
constexpr std::size_t kPipeBufferSize = 4096;

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::setvbuf(stdout, nullptr, _IOFBF, kPipeBufferSize);
  if (!bench::AllocationCounterWorks()) {
    std::fprintf(stderr, "portpoll_bench: the allocation counter sees nothing\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
