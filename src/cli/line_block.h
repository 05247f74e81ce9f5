// The blocks in which text goes to a file or a pipe: whole lines, at most
// kBlockSize bytes (or a smaller limit of the output's), one write each. A
// pipe takes a write of up to that many bytes whole or not at all, so a
// blocked or non-blocking pipe never holds part of a line.
#pragma once

#include <cstddef>

namespace portpoll {

constexpr std::size_t kBlockSize = 4096;
// Room for a block and the text that no longer fits beside it: the stream
// never writes by itself.
constexpr std::size_t kBlockBufferSize = 2 * kBlockSize;

// What standard output's buffer holds of the block being made.
class LineBlock {
 public:
  LineBlock() = default;
  // A text longer than the limit still goes alone, whole.
  explicit LineBlock(std::size_t limit) : limit_(limit) {}

  // Before a text that puts `written` bytes in the buffer: sends the block
  // first, through flush, when the text would take it past the limit and
  // it ends a line. False when the text must not go out: a write failed,
  // and a reader is to get no line beyond a gap.
  template <typename Flush>
  bool Admit(const char* bytes, std::size_t length, std::size_t written, Flush flush) {
    if (held_ > 0 && held_ + written > limit_ && endsLine_) {
      const bool sent = flush();
      held_ = 0;
      if (!sent) return false;
    }
    held_ += written;
    if (length > 0) endsLine_ = bytes[length - 1] == '\n';
    return true;
  }

  // The bytes of the block being made, the texts admitted so far.
  std::size_t Held() const { return held_; }
  // The held block went out, or was dropped.
  void Sent() { held_ = 0; }

 private:
  std::size_t limit_ = kBlockSize;
  std::size_t held_ = 0;
  bool endsLine_ = true;
};

}  // namespace portpoll
