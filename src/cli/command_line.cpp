#include "command_line.h"

#include <cwctype>
#include <limits>

namespace portpoll {
namespace {

// First characters of the blocks of ten that count as decimal digits.
constexpr wchar_t kDigitZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66,
                                   0x0AE6, 0x0B66, 0x0C66, 0x0CE6, 0x0D66, 0x0E50,
                                   0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};

int DigitValue(wchar_t c) {
  for (wchar_t zero : kDigitZeros) {
    if (c >= zero && c < zero + 10) return static_cast<int>(c - zero);
  }
  return -1;
}

bool HasOption(const wchar_t* argument, wchar_t letter) {
  return argument[0] == L'/' && argument[1] == letter;
}

}  // namespace

std::int32_t ReadNumber(const wchar_t* text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  while (*text && std::iswspace(static_cast<std::wint_t>(*text))) ++text;
  bool negative = false;
  if (*text == L'+' || *text == L'-') negative = *text++ == L'-';

  // Accumulates the magnitude, held just past the range so clamping is exact.
  std::int64_t magnitude = 0;
  for (int digit; (digit = DigitValue(*text)) >= 0; ++text) {
    if (magnitude <= kMax) magnitude = magnitude * 10 + digit;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > kMax) return static_cast<std::int32_t>(kMax);
  if (value < kMin) return static_cast<std::int32_t>(kMin);
  return static_cast<std::int32_t>(value);
}

std::optional<RunSettings> ParseCommandLine(int argc, wchar_t** argv) {
  RunSettings settings;
  for (int i = 1; i < argc; ++i) {
    const wchar_t* argument = argv[i];
    if (HasOption(argument, L's')) {
      const std::int32_t slot = ReadNumber(argument + 2);
      // The arguments after it are not looked at.
      if (slot >= kMaxDevices) return std::nullopt;
      // A negative number names no slot.
      if (slot < 0) continue;
      settings.selected[slot] = 1;
      if (slot > settings.highestSlot) settings.highestSlot = slot;
    } else if (HasOption(argument, L't')) {
      settings.intervalMs = ReadNumber(argument + 2);
    } else if (HasOption(argument, L'c')) {
      settings.cycles = ReadNumber(argument + 2);
    }
  }
  if (settings.highestSlot == 0) settings.selected[0] = 1;
  return settings;
}

}  // namespace portpoll
