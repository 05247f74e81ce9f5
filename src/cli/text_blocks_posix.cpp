#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>

#include "line_block.h"
#include "text_blocks.h"

namespace portpoll {
namespace {

struct Blocks {
  bool wholeLines = false;
  LineBlock block;
};

// Decided at the first text, before the stream has been used. A terminal
// keeps the stream's own buffering, which shows each line at once, and so
// does a stream whose buffering was set before the program ran (stdbuf).
Blocks& TheBlocks() {
  static Blocks blocks{!isatty(STDOUT_FILENO) && __fbufsize(stdout) == 0 && !__flbf(stdout) &&
                       std::setvbuf(stdout, nullptr, _IOFBF, kBlockBufferSize) == 0,
                       {}};
  return blocks;
}

}  // namespace

// Only the count line, the first text, can lack its line break and be
// followed by more.
void SendText(const char* bytes, std::size_t length) {
  Blocks& blocks = TheBlocks();
  if (blocks.wholeLines && !blocks.block.Admit(bytes, length, length)) return;
  std::fwrite(bytes, 1, length, stdout);
}

}  // namespace portpoll
