// Bytes become an argument vector, either as the POSIX entry gets it
// (multibyte text, cut at an invalid sequence) or as Windows passes it
// (16-bit units, lone surrogates included). The settings that
// ParseCommandLine returns are checked against a reading built on wcstoll;
// a slot of 4 or more must refuse the command line.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

using Arguments = std::vector<std::wstring>;

constexpr wchar_t kDigitZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66,
                                   0x0AE6, 0x0B66, 0x0C66, 0x0CE6, 0x0D66, 0x0E50,
                                   0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};

// Multibyte text as the POSIX entry widens it: an argument ends at its first
// invalid or incomplete sequence. Arguments are separated by NUL bytes.
Arguments FromMultibyte(const std::uint8_t* data, std::size_t size) {
  Arguments arguments = {L"portpoll"};
  if (size > 0) arguments.emplace_back();
  std::mbstate_t state{};
  bool cut = false;
  for (std::size_t at = 0; at < size;) {
    if (data[at] == 0) {
      arguments.emplace_back();
      state = std::mbstate_t{};
      cut = false;
      ++at;
      continue;
    }
    wchar_t c;
    const std::size_t used =
        cut ? static_cast<std::size_t>(-1)
            : std::mbrtowc(&c, reinterpret_cast<const char*>(data + at), size - at, &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
      cut = true;
      ++at;
      continue;
    }
    arguments.back().push_back(c);
    at += used;
  }
  return arguments;
}

// 16-bit units as Windows passes them; a 0 unit separates arguments.
Arguments FromUnits(const std::uint8_t* data, std::size_t size) {
  Arguments arguments = {L"portpoll"};
  if (size > 1) arguments.emplace_back();
  for (std::size_t at = 0; at + 1 < size; at += 2) {
    const auto unit = static_cast<wchar_t>(data[at] | (data[at + 1] << 8));
    if (unit == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(unit);
    }
  }
  return arguments;
}

// The number after an option, read independently of the code under test:
// digits of every block mapped to ASCII, then the standard conversion.
std::int32_t ReferenceNumber(std::wstring text) {
  for (wchar_t& c : text) {
    for (wchar_t zero : kDigitZeros) {
      if (c >= zero && c < zero + 10) c = static_cast<wchar_t>(L'0' + (c - zero));
    }
  }
  const long long value = std::wcstoll(text.c_str(), nullptr, 10);
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

struct Expected {
  portpoll::RunSettings settings;
  std::size_t tooManyAt = 0;  // index of the first slot of 4 or more, 0 for none
};

Expected Reference(const Arguments& arguments) {
  Expected expected;
  portpoll::RunSettings& s = expected.settings;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (argument.size() < 2 || argument[0] != L'/') continue;
    const std::int32_t n = ReferenceNumber(argument.substr(2));
    if (argument[1] == L's') {
      if (n >= portpoll::kMaxDevices) {
        expected.tooManyAt = i;
        break;
      }
      if (n >= 0) {
        s.selected[n] = 1;
        if (n > s.highestSlot) s.highestSlot = n;
      }
    } else if (argument[1] == L't') {
      s.intervalMs = n;
    } else if (argument[1] == L'c') {
      s.cycles = n;
    }
  }
  if (s.highestSlot == 0) s.selected[0] = 1;
  return expected;
}

std::optional<portpoll::RunSettings> Parse(Arguments& arguments) {
  std::vector<wchar_t*> argv;
  for (std::wstring& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return portpoll::ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

bool Same(const portpoll::RunSettings& a, const portpoll::RunSettings& b) {
  return std::memcmp(a.selected, b.selected, sizeof a.selected) == 0 &&
         a.highestSlot == b.highestSlot && a.intervalMs == b.intervalMs && a.cycles == b.cycles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Multibyte arguments and white space are read in a UTF-8 locale.
  static const bool localeSet = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  if (!localeSet) std::abort();
  if (size == 0) return 0;
  // The first byte picks how the rest becomes arguments.
  Arguments arguments =
      data[0] & 1 ? FromUnits(data + 1, size - 1) : FromMultibyte(data + 1, size - 1);

  const Expected expected = Reference(arguments);
  if (expected.tooManyAt != 0) {
    if (Parse(arguments)) std::abort();
    // Up to the offending argument the command line is still read normally.
    arguments.resize(expected.tooManyAt);
  }
  const std::optional<portpoll::RunSettings> settings = Parse(arguments);
  if (!settings || !Same(*settings, expected.settings)) std::abort();
  return 0;
}
