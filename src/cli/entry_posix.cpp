// The POSIX entry: the arguments arrive as multibyte text in the locale.
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "command_line.h"
#include "polling_run.h"

namespace {

// Converts up to the first invalid or incomplete sequence.
std::wstring Widen(const char* text) {
  std::wstring wide;
  std::mbstate_t state{};
  const char* end = text + std::strlen(text);
  while (text < end) {
    wchar_t c;
    const std::size_t used = std::mbrtowc(&c, text, end - text, &state);
    if (used == 0 || used == static_cast<std::size_t>(-1) ||
        used == static_cast<std::size_t>(-2)) {
      break;
    }
    wide.push_back(c);
    text += used;
  }
  return wide;
}

// The wide copies are released before the run, which ends the process
// without returning here.
portpoll::RunSettings ReadArguments(int argc, char** argv) {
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

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  portpoll::RunPolling(ReadArguments(argc, argv));
}
