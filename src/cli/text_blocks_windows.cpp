#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "line_block.h"
#include "platform_calls.h"
#include "text_blocks.h"

namespace portpoll {
namespace {

// A WriteFile that the process's end cuts short leaves none of its bytes
// in a pipe (as seen under Wine), so blocks of whole lines leave whole
// lines there too.
constexpr char kLineBreak[] = "\r\n";

struct Blocks {
  bool wholeLines = false;
  // Where the stream was in text mode, whose carriage returns the program
  // now puts in itself.
  bool carriageReturns = false;
  LineBlock block;
};

// A pipe takes a write whole, done at once, only while its buffer has room
// for it; a larger one waits, the reader takes its start, and the end of
// the process drops the rest. Blocks are no larger than the buffer, on the
// side the bytes go out of: the server end's outbound or the client end's
// inbound one.
std::size_t BlockLimit(int out) {
  DWORD flags = 0;
  DWORD outBytes = 0;
  DWORD inBytes = 0;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(out));
  if (!GetNamedPipeInfo(handle, &flags, &outBytes, &inBytes, nullptr)) return kBlockSize;
  const DWORD buffer = (flags & PIPE_SERVER_END) != 0 ? outBytes : inBytes;
  return buffer > 0 && buffer < kBlockSize ? buffer : kBlockSize;
}

// Decided at the first text, before the stream has been used. A console
// keeps the C runtime's text mode, which shows each text at once. Elsewhere
// the stream is made binary, as text mode splits its writes where it puts
// in the carriage returns.
Blocks StartBlocks() {
  const int out = _fileno(stdout);
  if (_isatty(out) || std::setvbuf(stdout, nullptr, _IOFBF, kBlockBufferSize) != 0) return {};
  const int mode = _setmode(out, _O_BINARY);
  if (mode == -1) return {};
  return {true, (mode & _O_TEXT) != 0, LineBlock(BlockLimit(out))};
}

Blocks& TheBlocks() {
  static Blocks blocks = StartBlocks();
  return blocks;
}

// Each line break as text mode writes it.
void WriteWithCarriageReturns(const char* bytes, std::size_t length) {
  const char* const end = bytes + length;
  while (bytes < end) {
    const auto* lineEnd =
        static_cast<const char*>(std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes)));
    if (lineEnd == nullptr) lineEnd = end;
    std::fwrite(bytes, 1, static_cast<std::size_t>(lineEnd - bytes), stdout);
    if (lineEnd == end) return;
    std::fwrite(kLineBreak, 1, sizeof kLineBreak - 1, stdout);
    bytes = lineEnd + 1;
  }
}

std::size_t CarriageReturns(const char* bytes, std::size_t length) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < length; ++i) breaks += bytes[i] == '\n';
  return breaks;
}

}  // namespace

// Only the count line, the first text, can lack its line break and be
// followed by more.
void SendText(const char* bytes, std::size_t length) {
  Blocks& blocks = TheBlocks();
  if (!blocks.wholeLines) {
    std::fwrite(bytes, 1, length, stdout);
    return;
  }
  const std::size_t written =
      length + (blocks.carriageReturns ? CarriageReturns(bytes, length) : 0);
  if (std::ferror(stdout) ||
      !blocks.block.Admit(bytes, length, written, [] { return std::fflush(stdout) == 0; })) {
    return;
  }
  if (blocks.carriageReturns) {
    WriteWithCarriageReturns(bytes, length);
  } else {
    std::fwrite(bytes, 1, length, stdout);
  }
}

bool OutputFailed() { return std::ferror(stdout) != 0; }

bool FlushText() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

}  // namespace portpoll
