// Where the bytes of every text go: standard output, in the blocks that the
// build writes. Each write to a file or a pipe ends at a line boundary; a
// terminal or console keeps the C library's own writes, and so does a
// stream whose buffering stdbuf set.
#pragma once

#include <cstddef>

namespace portpoll {

void SendText(const char* bytes, std::size_t length);

}  // namespace portpoll
