// A long run's output through the program's own output path and end, far
// more than one block: into a message-mode pipe, where each write of the
// program arrives as one message, and into a file. Every write must end
// with a whole line and hold at most 4096 bytes, and the bytes must be the
// count text and every line with CR LF, as text mode writes them; in a
// locale whose code page has no Japanese, the count text ends before its
// first Japanese character, without a line break. Into a pipe that nobody
// holds open any more, the run must end with the exit code of an output
// that failed, short or long. Run it in a Japanese and in another locale.
// usage: whole_line_blocks_test
#include <windows.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "reading_line.h"
#include "run_end.h"
#include "self_child.h"
#include "text_output.h"

namespace {

constexpr wchar_t kWriterRole[] = L"write";
constexpr wchar_t kCountFormat[] = L"USB-IO2の接続数 %i個\n";
constexpr int kUnits = 2;
constexpr std::size_t kBlockSize = 4096;
constexpr int kLongRun = 5000;
constexpr DWORD kLimitMs = 60000;

std::int32_t Slot(int cycle) { return cycle % 4; }
std::uint8_t First(int cycle) { return static_cast<std::uint8_t>(cycle); }
std::uint8_t Second(int cycle) { return static_cast<std::uint8_t>(cycle >> 8); }

// The child: the count text and the lines, as a polling run writes them.
[[noreturn]] void WriteRun(int cycles) {
  std::setlocale(LC_ALL, "");
  portpoll::WriteText(kCountFormat, kUnits);
  const portpoll::ReadingLine line;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    line.Write(cycle, Slot(cycle), First(cycle), Second(cycle));
  }
  portpoll::EndRun(portpoll::RunOutcome::kCompleted);
}

// The parent.
std::string ExpectedBytes(int cycles) {
  std::string bytes = "USB-IO2";
  if (GetACP() == 932) {
    wchar_t count[64];
    std::swprintf(count, 64, kCountFormat, kUnits);
    char converted[128];
    const int length =
        WideCharToMultiByte(932, 0, count, -1, converted, sizeof converted, nullptr, nullptr);
    bytes = std::string(converted, length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    bytes.replace(bytes.size() - 1, 1, "\r\n");
  }
  for (int cycle = 0; cycle < cycles; ++cycle) {
    char line[48];
    std::snprintf(line, sizeof line, "%d,%d,%02x,%02x\r\n", cycle, Slot(cycle), First(cycle),
                  Second(cycle));
    bytes += line;
  }
  return bytes;
}

// Starts the child with its standard output on out, and closes out.
HANDLE StartWriter(HANDLE out, int cycles) {
  PROCESS_INFORMATION child;
  const bool started =
      StartSelf(std::wstring(kWriterRole) + L" " + std::to_wstring(cycles), out, child);
  const DWORD error = GetLastError();
  CloseHandle(out);
  if (!started) {
    std::printf("the writer did not start: error %lu\n", error);
    return nullptr;
  }
  CloseHandle(child.hThread);
  return child.hProcess;
}

// The child's exit code, or -1 when it outlived the limit.
long ExitCode(HANDLE process) {
  DWORD code = 0;
  const bool ended = WaitForSingleObject(process, kLimitMs) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process, 1);
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return ended ? static_cast<long>(code) : -1;
}

bool Check(bool holds, const char* what) {
  if (!holds) std::printf("FAIL: %s\n", what);
  return holds;
}

// Each of the child's writes as one message.
bool IntoAMessagePipe(const std::string& expected) {
  const std::wstring name =
      L"\\\\.\\pipe\\portpoll-blocks-" + std::to_wstring(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0,
                                   1 << 16, 0, nullptr);
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  HANDLE client =
      CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE || client == INVALID_HANDLE_VALUE) {
    std::printf("no message pipe: error %lu\n", GetLastError());
    return false;
  }
  HANDLE writer = StartWriter(client, kLongRun);
  if (writer == nullptr) return false;
  std::vector<std::string> messages;
  std::vector<char> block(1 << 16);
  DWORD got = 0;
  while (ReadFile(server, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
    messages.emplace_back(block.data(), got);
  }
  const DWORD readError = GetLastError();
  CloseHandle(server);
  const long code = ExitCode(writer);

  std::string bytes;
  bool wholeLines = true;
  std::size_t largest = 0;
  for (const std::string& message : messages) {
    bytes += message;
    wholeLines =
        wholeLines && message.size() >= 2 && message.compare(message.size() - 2, 2, "\r\n") == 0;
    largest = message.size() > largest ? message.size() : largest;
  }
  std::printf(
      "into a message pipe: exit code %ld, %zu bytes in %zu writes of at most %zu bytes; "
      "the read ended with error %lu\n",
      code, bytes.size(), messages.size(), largest, readError);
  bool passed = Check(code == 0, "the run into the pipe did not exit with 0");
  passed = Check(bytes == expected, "the pipe's bytes are not the run's text") && passed;
  passed =
      Check(messages.size() > 1 && wholeLines, "a write does not end with a whole line") && passed;
  return Check(largest <= kBlockSize, "a write holds more than 4096 bytes") && passed;
}

bool IntoAFile(const std::string& expected) {
  wchar_t folder[MAX_PATH];
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"ppl", 0, path);
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("no file: error %lu\n", GetLastError());
    return false;
  }
  HANDLE writer = StartWriter(file, kLongRun);
  if (writer == nullptr) return false;
  const long code = ExitCode(writer);
  std::string bytes;
  std::FILE* written = _wfopen(path, L"rb");
  if (written != nullptr) {
    for (int c; (c = std::fgetc(written)) != EOF;) bytes.push_back(static_cast<char>(c));
    std::fclose(written);
  }
  DeleteFileW(path);
  std::printf("into a file: exit code %ld, %zu bytes\n", code, bytes.size());
  const bool passed = Check(code == 0, "the run into the file did not exit with 0");
  return Check(bytes == expected, "the file's bytes are not the run's text") && passed;
}

// A failed write is noticed where a block goes out, and at the end.
bool IntoAClosedPipe() {
  bool passed = true;
  for (const int cycles : {3, kLongRun}) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
      std::printf("no pipe: error %lu\n", GetLastError());
      return false;
    }
    CloseHandle(readEnd);
    HANDLE writer = StartWriter(writeEnd, cycles);
    if (writer == nullptr) return false;
    const long code = ExitCode(writer);
    std::printf("%d lines into a pipe nobody holds open: exit code %ld\n", cycles, code);
    passed = Check(code == static_cast<long>(portpoll::RunOutcome::kOutputFailed),
                   "the failed output did not end the run with its exit code") &&
             passed;
  }
  return passed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], kWriterRole) == 0) {
    WriteRun(static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
  }
  std::printf("code page %u\n", GetACP());
  const std::string expected = ExpectedBytes(kLongRun);
  bool passed = IntoAMessagePipe(expected);
  passed = IntoAFile(expected) && passed;
  passed = IntoAClosedPipe() && passed;
  return passed ? 0 : 1;
}
