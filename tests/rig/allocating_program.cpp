// Allocates through one function so many times, for the heap counter's
// test: allocating_program FUNCTION TIMES. Every run makes the same other
// allocations whatever the two arguments, and writes nothing.
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMostTimes = 8;
// Stored to through volatile pointers, so the compiler keeps every call.
void* volatile blocks[kMostTimes];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* function = argv[1];
  const int times = std::atoi(argv[2]);
  if (times < 0 || times > kMostTimes) return 2;
  void* grown = std::malloc(8);
  for (int i = 0; i < times; ++i) {
    const std::size_t size = 64 * static_cast<std::size_t>(i + 1);
    void* block = nullptr;
    if (std::strcmp(function, "malloc") == 0) block = std::malloc(size);
    if (std::strcmp(function, "calloc") == 0) block = std::calloc(2, size);
    if (std::strcmp(function, "realloc") == 0) grown = std::realloc(grown, size);
    if (std::strcmp(function, "aligned_alloc") == 0) block = aligned_alloc(64, size);
    if (std::strcmp(function, "posix_memalign") == 0 && posix_memalign(&block, 64, size) != 0) {
      return 1;
    }
    if (std::strcmp(function, "memalign") == 0) block = memalign(64, size);
    if (std::strcmp(function, "new") == 0) block = new char[size];
    blocks[i] = block;
  }
  std::free(grown);
  for (int i = 0; i < times; ++i) {
    if (std::strcmp(function, "new") == 0) {
      delete[] static_cast<char*>(blocks[i]);
    } else {
      std::free(blocks[i]);
    }
  }
  return 0;
}
