#include "reading_line.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <cwchar>

#include "text_blocks.h"
#include "text_output.h"

namespace portpoll {
namespace {

// Every character a line can hold, as wide text and as ASCII bytes.
constexpr wchar_t kWideCharacters[] = L"0123456789abcdef,-\n";
constexpr char kAsciiCharacters[] = "0123456789abcdef,-\n";
static_assert(sizeof kWideCharacters / sizeof kWideCharacters[0] == sizeof kAsciiCharacters);

constexpr char kHexDigits[] = "0123456789abcdef";

// "00" to "99", so that a decimal takes one division for two digits.
struct DigitPairs {
  constexpr DigitPairs() : text() {
    for (std::size_t i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
  char text[200];
};
constexpr DigitPairs kDigitPairs;

// "-2147483648,-2147483648,ff,ff\n" and to spare.
constexpr std::size_t kMaxLineLength = 32;

bool LocaleWritesAsAscii() {
  for (std::size_t i = 0; kAsciiCharacters[i] != '\0'; ++i) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    if (std::wcrtomb(bytes, kWideCharacters[i], &state) != 1 || bytes[0] != kAsciiCharacters[i]) {
      return false;
    }
  }
  return true;
}

// The Put functions write backwards, ending just before end, and return
// where they began.
char* PutDecimal(char* end, std::int32_t value) {
  // In unsigned arithmetic, so that the lowest value has a magnitude too.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  while (magnitude >= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs.text[2 * std::size_t{magnitude % 100}], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    end -= 2;
    std::memcpy(end, &kDigitPairs.text[2 * std::size_t{magnitude}], 2);
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--end = '-';
  return end;
}

char* PutHexByte(char* end, std::uint8_t value) {
  *--end = kHexDigits[value & 0xF];
  *--end = kHexDigits[value >> 4];
  return end;
}

}  // namespace

ReadingLine::ReadingLine() : asAscii_(LocaleWritesAsAscii()) {}

void ReadingLine::Write(std::int32_t cycle, std::int32_t slot, std::uint8_t first,
                        std::uint8_t second) const {
  if (!asAscii_) {
    WriteText(L"%i,%i,%02x,%02x\n", cycle, slot, first, second);
    return;
  }
  char line[kMaxLineLength];
  char* const end = line + kMaxLineLength;
  char* start = end;
  *--start = '\n';
  start = PutHexByte(start, second);
  *--start = ',';
  start = PutHexByte(start, first);
  *--start = ',';
  start = PutDecimal(start, slot);
  *--start = ',';
  start = PutDecimal(start, cycle);
  const std::size_t length = static_cast<std::size_t>(end - start);
  SendText(start, length);
}

}  // namespace portpoll
