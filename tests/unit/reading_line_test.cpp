#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "reading_line.h"
#include "text_output.h"

namespace portpoll {
namespace {

// The bytes that reach standard output's file while write runs, after the
// stream's own buffering. Descriptor 1, as the program's stream in place of
// stdout on POSIX has no descriptor of its own.
std::string CapturedOutput(const std::function<void()>& write) {
  std::fflush(stdout);
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(file), STDOUT_FILENO);
  write();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);

  std::string bytes;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
  std::fclose(file);
  return bytes;
}

struct Reading {
  std::int32_t cycle;
  std::int32_t slot;
  std::uint8_t first;
  std::uint8_t second;
};

// Every digit and letter in some place, the widest numbers, both extreme bytes.
constexpr Reading kReadings[] = {
    {0, 0, 0x00, 0x00},          {12, 1, 0x0f, 0xa0},
    {9, 3, 0xff, 0xff},          {10, 2, 0x10, 0x01},
    {4567, 0, 0xbc, 0xde},       {98765, 3, 0x23, 0x45},
    {1000000000, 1, 0x67, 0x89}, {2147483646, 2, 0xfe, 0x80},
    {2147483647, 3, 0x7f, 0x08}, {-1, -2147483647 - 1, 0x00, 0xff},
};

// The count line before the readings and the error after them, as a run
// writes them: the readings must come out in order with the other texts.
std::string ThroughReadingLine() {
  return CapturedOutput([] {
    WriteText(L"USB-IO2の接続数 %i個\n", 4);
    const ReadingLine line;
    for (const Reading& r : kReadings) line.Write(r.cycle, r.slot, r.first, r.second);
    WriteText(L"USB-IO2(%i)と通信中にエラーが発生しました\n", 3);
  });
}

std::string ThroughWriteText() {
  return CapturedOutput([] {
    WriteText(L"USB-IO2の接続数 %i個\n", 4);
    for (const Reading& r : kReadings) {
      WriteText(L"%i,%i,%02x,%02x\n", r.cycle, r.slot, r.first, r.second);
    }
    WriteText(L"USB-IO2(%i)と通信中にエラーが発生しました\n", 3);
  });
}

TEST(ReadingLine, WritesTheSameBytesAsTheConvertedTextInEveryLocale) {
  // Linux and Windows names; ".37" is an EBCDIC code page, and "" the
  // environment's locale, where the build sets up an EBCDIC one for a second
  // run of this test. Those that the system lacks are passed over.
  const char* const locales[] = {
      "C", "C.UTF-8", "ja_JP.UTF-8", "en_US.UTF-8", ".932", ".1252", ".437", ".37", ""};
  for (const char* locale : locales) {
    const char* set = std::setlocale(LC_ALL, locale);
    if (std::string(locale) == "C") {
      ASSERT_NE(set, nullptr);
    }
    if (set == nullptr) continue;
    SCOPED_TRACE(std::string("locale ") + set);
    EXPECT_EQ(ThroughReadingLine(), ThroughWriteText());
  }
  std::setlocale(LC_ALL, "C");
}

TEST(ReadingLine, WritesCycleSlotAndBytesInTheCLocale) {
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(CapturedOutput([] {
              const ReadingLine line;
              for (const Reading& r : kReadings) line.Write(r.cycle, r.slot, r.first, r.second);
            }),
            "0,0,00,00\n12,1,0f,a0\n9,3,ff,ff\n10,2,10,01\n4567,0,bc,de\n98765,3,23,45\n"
            "1000000000,1,67,89\n2147483646,2,fe,80\n2147483647,3,7f,08\n"
            "-1,-2147483648,00,ff\n");
}

}  // namespace
}  // namespace portpoll
