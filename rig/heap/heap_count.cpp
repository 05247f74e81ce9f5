// Preloaded into a program, counts each call of malloc, calloc, realloc,
// aligned_alloc, posix_memalign and memalign that gives a block, the C
// library's own calls and operator new's included (both reach them through
// the dynamic linker). At the program's exit it writes the count, a decimal
// number and a line break, to the file that PORTPOLL_HEAP_COUNT_FILE names;
// never to the program's streams. The wrappers add no allocation of their
// own and touch nothing but an atomic count, so they are as safe in a
// signal handler as the functions they wrap.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Malloc = void* (*)(std::size_t);
using Calloc = void* (*)(std::size_t, std::size_t);
using Realloc = void* (*)(void*, std::size_t);
using Free = void (*)(void*);
using Aligned = void* (*)(std::size_t, std::size_t);
using PosixMemalign = int (*)(void**, std::size_t, std::size_t);

struct RealFunctions {
  Malloc malloc = nullptr;
  Calloc calloc = nullptr;
  Realloc realloc = nullptr;
  Free free = nullptr;
  Aligned alignedAlloc = nullptr;
  PosixMemalign posixMemalign = nullptr;
  Aligned memalign = nullptr;
};

RealFunctions real;
// Set once, before any thread can start: at the first call or, at the
// latest, when this library starts.
bool resolved = false;
bool resolving = false;
std::atomic<std::uint64_t> allocations{0};

// dlsym may allocate before the real functions are known; those blocks come
// from here, each after a header that holds its size, and are never freed.
alignas(std::max_align_t) unsigned char bootstrap[16384];
std::atomic<std::size_t> bootstrapUsed{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* FromBootstrap(std::size_t size) {
  const std::size_t whole = kHeader + (size + kHeader - 1) / kHeader * kHeader;
  const std::size_t at = bootstrapUsed.fetch_add(whole);
  if (at + whole > sizeof bootstrap) return nullptr;
  std::memcpy(bootstrap + at, &size, sizeof size);
  return bootstrap + at + kHeader;
}

bool InBootstrap(const void* block) {
  const auto* byte = static_cast<const unsigned char*>(block);
  return byte >= bootstrap && byte < bootstrap + sizeof bootstrap;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// False while dlsym runs: the caller then takes a bootstrap block.
bool Resolved() {
  if (resolved) return true;
  if (resolving) return false;
  resolving = true;
  real.malloc = Next<Malloc>("malloc");
  real.calloc = Next<Calloc>("calloc");
  real.realloc = Next<Realloc>("realloc");
  real.free = Next<Free>("free");
  real.alignedAlloc = Next<Aligned>("aligned_alloc");
  real.posixMemalign = Next<PosixMemalign>("posix_memalign");
  real.memalign = Next<Aligned>("memalign");
  resolving = false;
  resolved = true;
  return true;
}

void* Counted(void* block) {
  if (block) allocations.fetch_add(1, std::memory_order_relaxed);
  return block;
}

__attribute__((constructor)) void Start() { Resolved(); }

__attribute__((destructor)) void WriteCount() {
  const char* path = std::getenv("PORTPOLL_HEAP_COUNT_FILE");
  if (!path || !*path) return;
  char text[24];
  std::size_t at = sizeof text;
  text[--at] = '\n';
  std::uint64_t count = allocations.load();
  do {
    text[--at] = static_cast<char>('0' + count % 10);
    count /= 10;
  } while (count != 0);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (at < sizeof text) {
    const ssize_t wrote = write(fd, text + at, sizeof text - at);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    at += static_cast<std::size_t>(wrote);
  }
  close(fd);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  if (!Resolved()) return Counted(FromBootstrap(size));
  return Counted(real.malloc(size));
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  if (!Resolved()) {
    // Bootstrap blocks start zeroed and are never reused.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return Counted(FromBootstrap(count * size));
  }
  return Counted(real.calloc(count, size));
}

// A bootstrap block moves to a new block, of the real heap once there is one.
void* realloc(void* block, std::size_t size) noexcept {
  const bool resolvedNow = Resolved();
  if (block && InBootstrap(block)) {
    void* moved = resolvedNow ? real.malloc(size) : FromBootstrap(size);
    std::size_t old = 0;
    std::memcpy(&old, static_cast<unsigned char*>(block) - kHeader, sizeof old);
    if (moved) std::memcpy(moved, block, old < size ? old : size);
    return Counted(moved);
  }
  if (!resolvedNow) return Counted(FromBootstrap(size));
  return Counted(real.realloc(block, size));
}

void free(void* block) noexcept {
  if (!block || InBootstrap(block) || !Resolved()) return;
  real.free(block);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  if (!Resolved()) return nullptr;
  return Counted(real.alignedAlloc(alignment, size));
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
  if (!Resolved()) return ENOMEM;
  const int error = real.posixMemalign(block, alignment, size);
  if (error == 0) Counted(*block);
  return error;
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  if (!Resolved()) return nullptr;
  return Counted(real.memalign(alignment, size));
}

}  // extern "C"
