// Command lines as a user might type them, given to portpoll-sim as a
// process; and, for arguments longer than a process may be given on Linux
// (128 KiB each), to ParseCommandLine itself.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "parse_arguments.h"
#include "run_texts.h"
#include "sim_row.h"

namespace fault {
namespace {

using portpoll::RunSettings;
using support::kTooMany;

// The two units show different port levels, so the levels in an output line confirm which unit was
// polled, beyond its slot number.
const std::string kTwo = "unit ports=01,00; unit ports=00,a0";
// Defined before the two texts below because they are built from it, and constants in one file are
// initialised in order. Alone it is the output of a run that polls nothing.
const std::string kCount = support::Count(2);
const std::string kSlot0 = kCount + "0,0,01,00\n";
// No line for slot 0: naming slot 1 replaces the default choice of slot 0 instead of adding to it.
const std::string kSlot1 = kCount + "0,1,00,a0\n";

// The result holds times + 1 arguments, so 9999 copies and the last one make 10,000.
std::vector<std::string> Repeated(const std::string& argument, std::size_t times,
                                  const std::string& last) {
  std::vector<std::string> arguments(times, argument);
  arguments.push_back(last);
  return arguments;
}

// Most rows pass /c1 for a single cycle, so one line shows the slot chosen. Text that yields no
// number counts as 0: "/s\xff1" is cut to "/s" and polls slot 0, whereas "/s4\xff" is cut to "/s4"
// and is refused with exit code 1.
TEST(TypedCommandLine, EndsInTheOutcomeOfItsOptions) {
  // clang-format off
  support::ExpectRuns({
      {"empty arguments", kTwo, {"", "", "/c1", ""}, kSlot0, 0},
      {"one character each", kTwo, {"/", "s", "-", "1", "/c1"}, kSlot0, 0},
      {"the number typed apart from its option", kTwo, {"/s", "1", "/c1"}, kSlot0, 0},
      {"a space and a sign", kTwo, {"/s +1", "/c1"}, kSlot1, 0},
      {"white space before the number", kTwo, {"/s \t 1", "/c 1"}, kSlot1, 0},
      {"a negative slot", kTwo, {"/s -1", "/c1"}, kSlot0, 0},
      {"two signs", kTwo, {"/s+-1", "/s-+1", "/c1"}, kSlot0, 0},
      {"a space inside the number", kTwo, {"/s1 3", "/c1"}, kSlot1, 0},
      {"a spaced slot of 4", kTwo, {"/s 4"}, kTooMany, 1},
      {"a signed slot of 4", kTwo, {"/s+4", "/c1"}, kTooMany, 1},
      {"upper case", kTwo, {"/S4", "/C3", "/T9"}, kCount, 0},
      {"mixed case", kTwo, {"/s1", "/C2", "/c1"}, kSlot1, 0},
      {"a fullwidth digit", kTwo, {"/s\xef\xbc\x91", "/c\xef\xbc\x91"}, kSlot1, 0},
      {"invalid UTF-8 cuts the argument", kTwo, {"/s\xff" "1", "/c1"}, kSlot0, 0},
      {"invalid UTF-8 before the option", kTwo, {"\xff/s4", "/c1"}, kSlot0, 0},
      {"invalid UTF-8 after the number", kTwo, {"/s4\xff", "/c1"}, kTooMany, 1},
      {"an incomplete sequence", kTwo, {"/s1\xe3\x81", "/c1\xc3"}, kSlot1, 0},
      {"an overlong slash", kTwo, {"\xc0\xafs4", "/c1"}, kSlot0, 0},
      // The C locale decodes no UTF-8; the arguments are read as UTF-8 there.
      {"a fullwidth 1 in the C locale", kTwo, {"/s\xef\xbc\x91", "/c1"}, "USB-IO20,1,00,a0\n", 0,
       "C"},
      {"a fullwidth 4 in the C locale", kTwo, {"/s\xef\xbc\x94", "/c1"}, "4", 1, "C"},
      {"invalid UTF-8 in the C locale", kTwo, {"/s\xef\xbc", "/c1"}, "USB-IO20,0,01,00\n", 0, "C"},
      {"an overlong digit in the C locale", kTwo, {"/s\xe0\x80\xb1", "/c1"}, "USB-IO20,0,01,00\n",
       0, "C"},
      {"10,000 arguments", kTwo, Repeated("/s1", 9999, "/c1"), kSlot1, 0},
      {"10,000 empty arguments", kTwo, Repeated("", 9999, "/c1"), kSlot0, 0},
      {"a slot of 4 after 9,999 arguments", kTwo, Repeated("/c1", 9999, "/s4"), kTooMany, 1},
      {"an argument of 128 KiB less one", kTwo,
       {"/c" + std::string(128 * 1024 - 4, '0') + "1"}, kSlot0, 0},
  });
  // clang-format on
}

const std::size_t kMiB = 1024 * 1024;

TEST(TypedCommandLine, ReadsArgumentsOfAMebibyte) {
  // Leading zeros must not count towards overflow, and too many nines must stop at the limit of
  // the int, even when white space, a sign and fullwidth digits come together. The last two
  // arguments name no option; the fours after /x would refuse the command line if they were read
  // as a slot.
  const std::optional<RunSettings> parsed = support::Parse({
      L"/s" + std::wstring(kMiB, L'0') + L"2",
      L"/t" + std::wstring(kMiB, L'9'),
      L"/c" + std::wstring(kMiB, L' ') + L"-" + std::wstring(kMiB, L'\xFF19'),
      L"/x" + std::wstring(kMiB, L'4'),
      std::wstring(kMiB, L'/'),
  });
  // Stops the test here on a refusal, since the next line dereferences the optional.
  ASSERT_TRUE(parsed);
  const RunSettings& settings = *parsed;
  // Only slot 2 is set; slot 0 is not added once a higher slot is named.
  EXPECT_EQ(std::vector<std::int32_t>(settings.selected, settings.selected + portpoll::kMaxDevices),
            (std::vector<std::int32_t>{0, 0, 1, 0}));
  EXPECT_EQ(settings.highestSlot, 2);
  EXPECT_EQ(settings.intervalMs, INT_MAX);
  EXPECT_EQ(settings.cycles, INT_MIN);
}

// Slots run from 0 to 3, so 4 is the smallest number refused, and it must still be found behind
// the white space.
TEST(TypedCommandLine, ASlotOf4AfterAMebibyteOfSpaceIsRefused) {
  EXPECT_FALSE(support::Parse({L"/s" + std::wstring(kMiB, L' ') + L"4"}));
}

}  // namespace
}  // namespace fault
