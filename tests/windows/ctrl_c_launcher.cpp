// Starts a console program on a console of its own and, once the file
// TRIGGER exists, presses Ctrl-C on that console, as a user at the keyboard
// would. Writes the program's exit code to standard error as
// "exit code 0xXXXXXXXX". Under Wine, started with its standard handles
// redirected, a program has no console to press Ctrl-C on: the launcher
// makes one, and hands the program its own standard handles.
// usage: ctrl_c_launcher TRIGGER PROGRAM [ARGUMENT]...
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Set once the launcher's own handler has run.
HANDLE handled = nullptr;

// The launcher shares the console and stays.
BOOL WINAPI KeepRunning(DWORD) {
  SetEvent(handled);
  return TRUE;
}

std::wstring CommandLine(int argc, wchar_t** argv) {
  std::wstring line;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) line += L' ';
    line += L'"';
    line += argv[i];
    line += L'"';
  }
  return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: ctrl_c_launcher TRIGGER PROGRAM [ARGUMENT]...\n", stderr);
    return 2;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  FreeConsole();
  if (!handled || !AllocConsole() || !SetConsoleCtrlHandler(KeepRunning, TRUE)) {
    std::fprintf(stderr, "no console: error %lu\n", GetLastError());
    return 2;
  }
  PROCESS_INFORMATION process{};
  std::wstring command = CommandLine(argc, argv);
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
    return 2;
  }
  bool pressed = false;
  while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
    if (pressed || GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES) continue;
    pressed = true;
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
      std::fprintf(stderr, "Ctrl-C not delivered: error %lu\n", GetLastError());
    }
  }
  // Wine runs the handlers on a thread it starts in each process of the
  // console. Seen once with one vCPU: the launcher, ending right after the
  // program, was killed at its exit; so it ends once its own handler ran.
  if (pressed) WaitForSingleObject(handled, 5000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::fprintf(stderr, "exit code 0x%08lx\n", code);
  return 0;
}
