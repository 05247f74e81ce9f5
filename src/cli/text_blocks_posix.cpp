#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "interrupt_posix.h"
#include "line_block.h"
#include "text_blocks.h"

namespace portpoll {
namespace {

// Where the blocks go, each written without waiting in the write itself:
// a full pipe or socket is waited for apart, in a wait that an interrupt
// ends, and one that its parent left non-blocking loses nothing.
struct Output {
  int fd = STDOUT_FILENO;
  bool socket = false;
};

// A pipe or FIFO is opened once more, not to wait, as a new open file so
// that others who share it keep its flags; a socket is told so at each
// send. A file or device is written as it is, as it takes writes without
// waiting for a reader.
Output OpenOutput() {
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0) return {};
  if (S_ISSOCK(status.st_mode)) return {STDOUT_FILENO, true};
  if (!S_ISFIFO(status.st_mode)) return {};
  // Fails where the pipe has no reader: its writes then end the run.
  const int reopened = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (reopened < 0) return {};
  return {reopened, false};
}

ssize_t TryWrite(const Output& output, const char* bytes, std::size_t length) {
  if (output.socket) return send(output.fd, bytes, length, MSG_DONTWAIT);
  return write(output.fd, bytes, length);
}

// The stream's writes, one for each block. A pipe takes a write of up to
// kBlockSize bytes whole or not at all, and so does a local socket with
// room for one; what another output takes in part goes on after a wait.
// An interrupt in the wait fails the stream: the process ends at once.
ssize_t WriteBlock(void* cookie, const char* bytes, std::size_t length) {
  const Output& output = *static_cast<const Output*>(cookie);
  std::size_t written = 0;
  while (written < length) {
    const ssize_t sent = TryWrite(output, bytes + written, length - written);
    if (sent > 0) {
      written += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return -1;
    if (!AwaitWritable(output.fd)) return -1;
  }
  return static_cast<ssize_t>(length);
}

Output& TheOutput() {
  static Output output = OpenOutput();
  return output;
}

// Standard output as a stream of the program's own, which the C library
// lets a program set, with the buffering given.
std::FILE* OpenStream(int mode, char* buffer, std::size_t size) {
  Output& output = TheOutput();
  cookie_io_functions_t functions{};
  functions.write = WriteBlock;
  std::FILE* stream = fopencookie(&output, "w", functions);
  if (stream == nullptr) return nullptr;
  if (std::setvbuf(stream, buffer, mode, size) != 0) {
    (void)std::fclose(stream);
    return nullptr;
  }
  return stream;
}

// Text in blocks of whole lines is held in a buffer of the program's own
// and written by it, block by block; other text goes through the stream.
struct Blocks {
  bool wholeLines = false;
  // Once a block could not be written: nothing goes out after the gap.
  bool failed = false;
  LineBlock block;
  char buffer[kBlockBufferSize];

  bool Send() {
    const std::size_t held = block.Held();
    if (held > 0 && !failed) failed = WriteBlock(&TheOutput(), buffer, held) < 0;
    block.Sent();
    return !failed;
  }
};

std::FILE* libraryStdout = nullptr;

// Once the run's end has flushed it: nothing that the program allocated
// outlives it.
void CloseStream() {
  std::FILE* stream = stdout;
  stdout = libraryStdout;
  (void)std::fclose(stream);
}

// The buffering that stdbuf set before the program ran, on the program's
// stream: a line at a time, none, or a buffer of the size it gave.
std::FILE* OpenStdbufStream() {
  if (__flbf(stdout)) {
    static char line[kBlockBufferSize];
    return OpenStream(_IOLBF, line, sizeof line);
  }
  const std::size_t size = __fbufsize(stdout);
  if (size <= 1) return OpenStream(_IONBF, nullptr, 0);
  static const std::unique_ptr<char[]> buffer(new char[size]);
  return OpenStream(_IOFBF, buffer.get(), size);
}

// Decided at the first text, before the stream has been used. A terminal
// keeps the C library's stream, which shows each line at once and which
// an interrupt keeps from waiting (interrupt_posix.cpp). Elsewhere the
// text goes in blocks of whole lines, where the library's stream would
// take the size of its file system's blocks and write whenever that is
// full; or, where stdbuf set the buffering, through the program's stream
// in that buffering. Out of line, so that the text's path stays short.
[[gnu::noinline, gnu::cold]] Blocks* StartBlocks() {
  static Blocks blocks;
  if (isatty(STDOUT_FILENO)) return &blocks;
  if (__fbufsize(stdout) == 0 && !__flbf(stdout)) {
    blocks.wholeLines = true;
    return &blocks;
  }
  std::FILE* stream = OpenStdbufStream();
  if (stream == nullptr) return &blocks;
  libraryStdout = stdout;
  stdout = stream;
  (void)std::atexit(CloseStream);
  return &blocks;
}

Blocks& TheBlocks() {
  static Blocks* const blocks = StartBlocks();
  return *blocks;
}

}  // namespace

// The program has one thread, and its signal handlers use no stream: the
// stream's lock would guard nothing.
void SendText(const char* bytes, std::size_t length) {
  Blocks& blocks = TheBlocks();
  if (!blocks.wholeLines) {
    fwrite_unlocked(bytes, 1, length, stdout);
    return;
  }
  if (blocks.failed) return;
  // No text of the program is longer than a block, so the buffer has room
  // for it beside one; were it fuller, what it holds would go first.
  if (length > sizeof blocks.buffer - blocks.block.Held() && !blocks.Send()) return;
  if (length > sizeof blocks.buffer) {
    blocks.failed = WriteBlock(&TheOutput(), bytes, length) < 0;
    return;
  }
  // Only the count line, the first text, can lack its line break and be
  // followed by more.
  if (!blocks.block.Admit(bytes, length, length, [&] { return blocks.Send(); })) return;
  std::memcpy(blocks.buffer + blocks.block.Held() - length, bytes, length);
}

bool OutputFailed() {
  const Blocks& blocks = TheBlocks();
  return blocks.wholeLines ? blocks.failed : ferror_unlocked(stdout) != 0;
}

bool FlushText() {
  Blocks& blocks = TheBlocks();
  if (blocks.wholeLines) return blocks.Send();
  return fflush_unlocked(stdout) == 0 && ferror_unlocked(stdout) == 0;
}

}  // namespace portpoll
