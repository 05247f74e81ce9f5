// The line per exchange: cycle and slot in decimal, the two reply bytes in
// lowercase hexadecimal, "12,1,0f,a0\n".
#pragma once

#include <cstdint>

namespace portpoll {

// Looks at the locale once, when made: make it after the locale is set.
class ReadingLine {
 public:
  ReadingLine();

  void Write(std::int32_t cycle, std::int32_t slot, std::uint8_t first, std::uint8_t second) const;

 private:
  // Where the locale writes every character the line can hold as that
  // character's ASCII byte, the line is formatted straight into bytes;
  // elsewhere it is converted as every other text is.
  bool asAscii_;
};

}  // namespace portpoll
