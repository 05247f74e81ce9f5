// Where the bytes of every text go: standard output, in the blocks that the
// build writes. The POSIX build ends each write to a file or a pipe at a
// line boundary; the Windows build keeps the C runtime's own blocks.
#pragma once

#include <cstddef>

namespace portpoll {

void SendText(const char* bytes, std::size_t length);

}  // namespace portpoll
