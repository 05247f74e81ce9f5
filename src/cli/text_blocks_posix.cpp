#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>

#include "text_blocks.h"

namespace portpoll {
namespace {

// A pipe takes a write of up to this many bytes whole or not at all, so a
// blocked or non-blocking pipe never holds part of a line.
constexpr std::size_t kBlockSize = 4096;
// Room for a block and the text that no longer fits beside it: the stream
// never writes by itself.
constexpr std::size_t kBufferSize = 2 * kBlockSize;

struct Blocks {
  bool wholeLines = false;
  std::size_t held = 0;  // bytes in the stream's buffer
  bool heldEndsLine = true;
};

// Decided at the first text, before the stream has been used. A terminal
// keeps the stream's own buffering, which shows each line at once, and so
// does a stream whose buffering was set before the program ran (stdbuf).
Blocks& TheBlocks() {
  static Blocks blocks{!isatty(STDOUT_FILENO) && __fbufsize(stdout) == 0 && !__flbf(stdout) &&
                       std::setvbuf(stdout, nullptr, _IOFBF, kBufferSize) == 0};
  return blocks;
}

}  // namespace

// A write that failed ends the output: nothing after it is sent, so that a
// reader gets no line beyond a gap. Only the count line, the first text,
// can lack its line break and be followed by more.
void SendText(const char* bytes, std::size_t length) {
  Blocks& blocks = TheBlocks();
  if (blocks.wholeLines) {
    if (std::ferror(stdout)) return;
    if (blocks.held > 0 && blocks.held + length > kBlockSize && blocks.heldEndsLine) {
      blocks.held = 0;
      if (std::fflush(stdout) != 0) return;
    }
    blocks.held += length;
    if (length > 0) blocks.heldEndsLine = bytes[length - 1] == '\n';
  }
  std::fwrite(bytes, 1, length, stdout);
}

}  // namespace portpoll
