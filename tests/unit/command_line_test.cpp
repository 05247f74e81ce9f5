/*
 * Checks two layers of argument reading with tables: whole command lines through support::Parse,
 * which puts the program's name in front, and single numbers through ReadNumber. A parsed line is
 * compared field by field with its row; a refused one shows as an empty optional. The last test
 * changes the process-wide locale and puts it back.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "parse_arguments.h"

namespace portpoll {
namespace {

// What a command line must end in. Without a valid /s, slot 0 is selected; the first valid one
// replaces that default, so /s2 alone gives {0, 0, 1, 0} and a highestSlot of 2. Interval and
// cycles are 0 when not given.
struct SettingsCase {
  std::vector<std::wstring> arguments;
  std::array<std::int32_t, kMaxDevices> selected;
  std::int32_t highestSlot;
  std::int32_t intervalMs;
  std::int32_t cycles;
};

TEST(ParseCommandLine, FillsSettingsFromOptions) {
  const SettingsCase cases[] = {
      {{}, {1, 0, 0, 0}, 0, 0, 0},
      {{L"/s2"}, {0, 0, 1, 0}, 2, 0, 0},
      {{L"/s0", L"/s2"}, {1, 0, 1, 0}, 2, 0, 0},
      {{L"/s2", L"/s0"}, {1, 0, 1, 0}, 2, 0, 0},
      {{L"/s1", L"/s1"}, {0, 1, 0, 0}, 1, 0, 0},
      {{L"/s3", L"/s1", L"/c2"}, {0, 1, 0, 1}, 3, 0, 2},
      {{L"/t500", L"/t200"}, {1, 0, 0, 0}, 0, 200, 0},
      {{L"/c5", L"/c7"}, {1, 0, 0, 0}, 0, 0, 7},
      {{L"/c-3"}, {1, 0, 0, 0}, 0, 0, -3},
      {{L"/t100ms"}, {1, 0, 0, 0}, 0, 100, 0},
      // Case matters; unknown and short arguments are passed over.
      {{L"/S1", L"/T5", L"/C5"}, {1, 0, 0, 0}, 0, 0, 0},
      {{L"", L"/", L"s1", L"-s1", L"/x9"}, {1, 0, 0, 0}, 0, 0, 0},
      // Only the first two characters classify an argument.
      {{L"/silent", L"/count5"}, {1, 0, 0, 0}, 0, 0, 0},
      {{L"/s", L"/c"}, {1, 0, 0, 0}, 0, 0, 0},
      {{L"/sx", L"/t"}, {1, 0, 0, 0}, 0, 0, 0},
      // A negative slot names none, and leaves the default alone.
      {{L"/s-1"}, {1, 0, 0, 0}, 0, 0, 0},
      {{L"/s-1", L"/s2"}, {0, 0, 1, 0}, 2, 0, 0},
      {{L"/s-2147483648"}, {1, 0, 0, 0}, 0, 0, 0},
      {{L"/s\xFF11"}, {0, 1, 0, 0}, 1, 0, 0},
      {{L"/s 3", L"/t+50"}, {0, 0, 0, 1}, 3, 50, 0},
      {{L"/t99999999999", L"/c-99999999999"}, {1, 0, 0, 0}, 0, INT_MAX, INT_MIN},
  };
  for (const SettingsCase& c : cases) {
    std::wstring shown;
    for (const std::wstring& argument : c.arguments) shown += argument + L" ";
    SCOPED_TRACE(testing::PrintToString(shown));
    const std::optional<RunSettings> parsed = support::Parse(c.arguments);
    // Ends the test on a refusal, as the optional is dereferenced next.
    ASSERT_TRUE(parsed);
    const RunSettings& settings = *parsed;
    EXPECT_EQ(std::vector<std::int32_t>(settings.selected, settings.selected + kMaxDevices),
              std::vector<std::int32_t>(c.selected.begin(), c.selected.end()));
    EXPECT_EQ(settings.highestSlot, c.highestSlot);
    EXPECT_EQ(settings.intervalMs, c.intervalMs);
    EXPECT_EQ(settings.cycles, c.cycles);
  }
}

// One bad slot refuses the whole line, whatever valid options stand before or after it. A number
// beyond 32 bits is refused as well and must not wrap into a valid slot.
TEST(ParseCommandLine, RefusesASlotOfFourOrMore) {
  const std::vector<std::vector<std::wstring>> cases = {
      {L"/s4"}, {L"/s10"}, {L"/s99999999999"}, {L"/c5", L"/s0", L"/s4"}, {L"/s1", L"/s7", L"/c5"},
  };
  for (const auto& arguments : cases) {
    EXPECT_FALSE(support::Parse(arguments)) << testing::PrintToString(arguments.back());
  }
}

struct NumberCase {
  std::wstring text;
  std::int32_t value;
};

TEST(ReadNumber, ReadsSignedDecimalLikeWcstolWithUnicodeDigits) {
  // Values out of range stop at INT_MAX or INT_MIN. The longest rows would show a wider type
  // wrapping first: -18446744073709551617 is -(2^64 + 1), which cut to 64 bits would read as -1.
  const NumberCase cases[] = {
      {L"", 0},
      {L"x1", 0},
      {L"42", 42},
      {L"007", 7},
      {L"100ms", 100},
      {L" \t\n42", 42},
      {L"+7", 7},
      {L"-3", -3},
      {L"--3", 0},
      {L"+-3", 0},
      {L"- 3", 0},
      {L"2147483647", INT_MAX},
      {L"2147483648", INT_MAX},
      {L"99999999999999999999999", INT_MAX},
      {L"9223372036854775808", INT_MAX},
      {L"-18446744073709551617", INT_MIN},
      {L"-2147483648", INT_MIN},
      {L"-2147483649", INT_MIN},
      {L"-99999999999", INT_MIN},
      // Every block of ten digits, at both ends.
      {L"\x0660\x0669", 9},
      {L"\x06F0\x06F9", 9},
      {L"\x0966\x096F", 9},
      {L"\x09E6\x09EF", 9},
      {L"\x0A66\x0A6F", 9},
      {L"\x0AE6\x0AEF", 9},
      {L"\x0B66\x0B6F", 9},
      {L"\x0C66\x0C6F", 9},
      {L"\x0CE6\x0CEF", 9},
      {L"\x0D66\x0D6F", 9},
      {L"\x0E50\x0E59", 9},
      {L"\x0ED0\x0ED9", 9},
      {L"\x0F20\x0F29", 9},
      {L"\x1040\x1049", 9},
      {L"\x17E0\x17E9", 9},
      {L"\x1810\x1819", 9},
      {L"\xFF10\xFF19", 9},
      {L"1\x0662\xFF13", 123},
      // Just past a block is no digit.
      {L"\x066A", 0},
      {L"\xFF1A", 0},
      {L"\x002F", 0},
      {L"1\x0F2A", 1},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(ReadNumber(c.text.c_str()), c.value) << testing::PrintToString(c.text);
  }
}

TEST(ReadNumber, SkipsWhiteSpaceOfTheLocale) {
  const char* saved = std::setlocale(LC_CTYPE, nullptr);
  // A copy, because a later setlocale call may overwrite the string that saved points to.
  const std::string restore = saved ? saved : "C";
  // Where there is no such locale, the runtime's own classification counts.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // Two literals, because a hex escape takes in every hex digit after it: in one literal the 5
  // would become part of the character's code.
  EXPECT_EQ(ReadNumber(L"\x3000"
                       L"5"),
            5);
  std::setlocale(LC_CTYPE, restore.c_str());
}

}  // namespace
}  // namespace portpoll
