// Where the bytes of every text go: standard output, in the blocks that the
// build writes. Each write to a file, a pipe or a socket ends at a line
// boundary and holds at most 4096 bytes (on Windows, no more than a pipe's
// buffer either), whatever the file system's blocks; a terminal or console
// keeps the C library's own writes, and so does a stream whose buffering
// stdbuf set.
#pragma once

#include <cstddef>

namespace portpoll {

void SendText(const char* bytes, std::size_t length);

// Whether a write of standard output has failed: a reader is then to get
// no line beyond the gap.
bool OutputFailed();

// Sends on every text held; whether all of the output went out.
bool FlushText();

}  // namespace portpoll
