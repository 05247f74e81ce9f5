// The rig's heap counter, preloaded into a program as it runs: each call of
// an allocating function counts once, and the count goes to its file alone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "child.h"

namespace rig::process {
namespace {

// The count of a run of the allocating program, -1 when none was written.
long long Count(const std::string& function, int times) {
  const std::string file = testing::TempDir() + "portpoll-heap-count";
  std::remove(file.c_str());
  ChildOptions options;
  options.environment = {std::string("LD_PRELOAD=") + PORTPOLL_HEAP_COUNTER,
                         "PORTPOLL_HEAP_COUNT_FILE=" + file};
  const ChildResult result =
      RunChild({PORTPOLL_ALLOCATING_PROGRAM, function, std::to_string(times)}, options);
  EXPECT_TRUE(result.exitCode == 0 && result.out.empty() && result.err.empty())
      << result.Describe();
  long long count = -1;
  std::ifstream(file) >> count;
  return count;
}

TEST(HeapCount, CountsEachCallThatAllocates) {
  for (const char* function :
       {"malloc", "calloc", "realloc", "aligned_alloc", "posix_memalign", "memalign", "new"}) {
    const long long none = Count(function, 0);
    const long long three = Count(function, 3);
    EXPECT_GE(none, 1) << function << ": the program's own block was not counted";
    EXPECT_EQ(three - none, 3) << function << ": " << none << " allocations without its calls, "
                               << three << " with three";
  }
}

}  // namespace
}  // namespace rig::process
