#include "allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

// The C library's own allocator, under the names it exports for this use.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<std::uint64_t> allocations{0};

void* Counted(void* block) {
  if (block) allocations.fetch_add(1, std::memory_order_relaxed);
  return block;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept { return Counted(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) noexcept {
  return Counted(__libc_calloc(count, size));
}

// Only a move to a new block counts; shrinking or growing in place does not
// reach the heap for a new block, and a null block is a plain malloc.
void* realloc(void* block, std::size_t size) noexcept {
  void* moved = __libc_realloc(block, size);
  if (moved && moved != block) allocations.fetch_add(1, std::memory_order_relaxed);
  return moved;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
  const bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
  if (!powerOfTwo || alignment % sizeof(void*) != 0) return EINVAL;
  void* found = Counted(__libc_memalign(alignment, size));
  if (!found) return ENOMEM;
  *block = found;
  return 0;
}

void free(void* block) noexcept { __libc_free(block); }

}  // extern "C"

namespace bench {

// Stored to through a volatile, so the compiler cannot drop the calls.
void* volatile allocationSink = nullptr;

std::uint64_t AllocationCount() { return allocations.load(std::memory_order_relaxed); }

bool AllocationCounterWorks() {
  const std::uint64_t before = AllocationCount();
  auto fromNew = std::make_unique<int>(1);
  allocationSink = fromNew.get();
  void* fromMalloc = std::malloc(16);
  allocationSink = fromMalloc;
  const std::uint64_t after = AllocationCount();
  std::free(fromMalloc);
  return after - before == 2;
}

}  // namespace bench
