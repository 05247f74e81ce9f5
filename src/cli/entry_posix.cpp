#include "entry_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "interrupt.h"
#include "program.h"
#include "run_end.h"

namespace {

// A descriptor 0, 1 or 2 left closed would be the next file opened, a
// unit's node among them, and take the program's text. Each is held by a
// file opened for reading only, so that output to a closed standard output
// still fails.
void TakeUpClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor: this one, those below it being open.
    int held = open("/dev/null", O_RDONLY);
    if (held < 0) held = open("/", O_PATH);
    if (held != fd) _exit(static_cast<int>(portpoll::RunOutcome::kOutputFailed));
  }
}

// Converts through the locale up to the first invalid or incomplete
// sequence; complete is false when it stopped there.
std::wstring WidenInLocale(const char* text, bool& complete) {
  std::wstring wide;
  std::mbstate_t state{};
  const char* end = text + std::strlen(text);
  while (text < end) {
    wchar_t c;
    const std::size_t used = std::mbrtowc(&c, text, end - text, &state);
    if (used == 0 || used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      break;
    }
    wide.push_back(c);
    text += used;
  }
  complete = text == end;
  return wide;
}

// Decodes UTF-8 up to the first invalid, overlong or incomplete sequence.
std::wstring WidenUtf8(const char* text) {
  std::wstring wide;
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  while (*at) {
    const unsigned lead = *at;
    int length = 1;
    char32_t c = lead;
    char32_t least = 0;
    if (lead >= 0xF0 && lead < 0xF8) {
      length = 4, c = lead & 0x07, least = 0x10000;
    } else if (lead >= 0xE0) {
      length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xC0) {
      length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0x80) {
      break;
    }
    if (lead >= 0xF8) break;
    int i = 1;
    // The terminating 0 is no continuation byte, so this stops there.
    for (; i < length && (at[i] & 0xC0) == 0x80; ++i) c = (c << 6) | (at[i] & 0x3F);
    if (i < length || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) break;
    wide.push_back(static_cast<wchar_t>(c));
    at += length;
  }
  return wide;
}

// A single-byte locale that cannot decode a byte of the argument is the C
// or POSIX locale, which knows ASCII only; terminals send UTF-8 there.
std::wstring Widen(const char* text) {
  bool complete = false;
  std::wstring wide = WidenInLocale(text, complete);
  if (complete || MB_CUR_MAX != 1) return wide;
  return WidenUtf8(text);
}

// The wide copies are released before the run, as the process ends without
// returning here.
std::optional<portpoll::RunSettings> ReadArguments(int argc, char** argv) {
  std::vector<std::wstring> arguments;
  arguments.reserve(argc);
  for (int i = 0; i < argc; ++i) arguments.push_back(Widen(argv[i]));
  std::vector<wchar_t*> wideArgv;
  wideArgv.reserve(argc + 1);
  for (std::wstring& argument : arguments) wideArgv.push_back(argument.data());
  wideArgv.push_back(nullptr);
  return portpoll::ParseCommandLine(argc, wideArgv.data());
}

}  // namespace

void portpoll::RunPosixMain(int argc, char** argv) {
  TakeUpClosedStandardDescriptors();
  portpoll::CatchInterrupts();
  // Where the user's locale is unknown the C locale stays, as in any C
  // program: the texts then end at their first character it cannot write.
  (void)std::setlocale(LC_ALL, "");
  portpoll::EndRun(portpoll::RunProgram(ReadArguments(argc, argv)));
}
