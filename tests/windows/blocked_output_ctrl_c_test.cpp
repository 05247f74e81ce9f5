// Ctrl-C, Ctrl-Break and a closed console while the main thread writes
// reading lines through the program's own output path and interrupt
// handling: into a pipe that nobody reads, where the write waits, into one
// whose reader took the start of a block once it was full, of buffers
// smaller and larger than a block, and into one that is read. The event
// comes as Windows brings it, on another thread that runs kernel32's
// CtrlRoutine; Wine's console holds its events back while a write waits,
// so here the test calls that routine itself. Every run must end with the
// exit code of a Ctrl-C within its limit, and the pipe must hold the run's
// lines from the first, whole ones only: the output goes out in blocks of
// whole lines no larger than the pipe's buffer, which a pipe takes whole,
// and a write that the end cuts short leaves nothing. Prints how long each
// run took to end and what the pipe held.
// usage: blocked_output_ctrl_c_test
#include <windows.h>

#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "interrupt.h"
#include "reading_line.h"
#include "run_end.h"
#include "self_child.h"

namespace {

constexpr wchar_t kWriterRole[] = L"write";
constexpr DWORD kPipeBytes = 4096;
// What the reader of a full pipe takes before the event, in some cases:
// part of the first block, and part of a line.
constexpr DWORD kTakenBeforeEvent = 100;
// The pipe is full once it has held the same bytes this long while the
// writer writes without pause.
constexpr ULONGLONG kFullAfterMs = 300;
// A pipe that is read has taken this much before the event.
constexpr DWORD kReadBeforeEvent = 64 * 1024;
// For filling the pipe, and for the run's end after the event: the handler
// waits half a second for the main thread.
constexpr double kLimitSeconds = 10;

// The child: lines as the polling run writes them, until the interrupt.
struct EventAfter {
  HANDLE signal;
  DWORD event;
};

DWORD WINAPI DeliverEvent(LPVOID parameter) {
  const EventAfter& after = *static_cast<EventAfter*>(parameter);
  WaitForSingleObject(after.signal, INFINITE);
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
  if (routine == nullptr) {
    std::fputs("kernel32 has no CtrlRoutine\n", stderr);
    ExitProcess(2);
  }
  return routine(reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(after.event)));
}

[[noreturn]] void WriteUntilInterrupted(EventAfter after) {
  portpoll::CatchInterrupts();
  std::setlocale(LC_ALL, "");
  CloseHandle(CreateThread(nullptr, 0, DeliverEvent, &after, 0, nullptr));
  const portpoll::ReadingLine line;
  for (std::int32_t cycle = 0;; ++cycle) {
    if (portpoll::Interrupted()) portpoll::EndRun(portpoll::RunOutcome::kInterrupted);
    line.Write(cycle, 0, 0x01, 0xa0);
  }
}

// The parent.
struct Case {
  std::string what;
  DWORD event;
  bool read;
  DWORD pipeBytes = kPipeBytes;
  // The reader takes kTakenBeforeEvent bytes once the pipe is full.
  bool takesPart = false;
};

double TimeScale() {
  wchar_t text[32];
  const DWORD length = GetEnvironmentVariableW(L"PORTPOLL_TIME_SCALE", text, 32);
  const double scale = length > 0 && length < 32 ? std::wcstod(text, nullptr) : 1;
  return scale < 1 ? 1 : scale;
}

DWORD Available(HANDLE pipe) {
  DWORD bytes = 0;
  return PeekNamedPipe(pipe, nullptr, 0, nullptr, &bytes, nullptr) ? bytes : 0;
}

struct Taken {
  std::string bytes;
  std::atomic<std::size_t> size{0};
};

void ReadAll(HANDLE pipe, Taken& taken) {
  char block[4096];
  DWORD got = 0;
  while (ReadFile(pipe, block, sizeof(block), &got, nullptr) && got > 0) {
    taken.bytes.append(block, got);
    taken.size.store(taken.bytes.size());
  }
}

// The run's lines from the first, as they reach a pipe.
std::string Lines(std::size_t count) {
  std::string lines;
  for (std::size_t cycle = 0; cycle < count; ++cycle) {
    lines += std::to_string(cycle) + ",0,01,a0\r\n";
  }
  return lines;
}

bool Run(const Case& c, DWORD limitMs) {
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  HANDLE signal = CreateEventW(&inherited, TRUE, FALSE, nullptr);
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, c.pipeBytes) || signal == nullptr) {
    std::printf("%s: no pipe or event: error %lu\n", c.what.c_str(), GetLastError());
    return false;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION child;
  if (!StartSelf(std::wstring(kWriterRole) + L" " + std::to_wstring(c.event) + L" " +
                     std::to_wstring(reinterpret_cast<ULONG_PTR>(signal)),
                 writeEnd, child)) {
    std::printf("%s: the writer did not start: error %lu\n", c.what.c_str(), GetLastError());
    return false;
  }
  CloseHandle(writeEnd);

  Taken taken;
  std::thread reader;
  if (c.read) reader = std::thread([readEnd, &taken] { ReadAll(readEnd, taken); });
  const ULONGLONG start = GetTickCount64();
  ULONGLONG sameSince = start;
  DWORD held = 0;
  bool ready = false;
  while (!ready && GetTickCount64() - start < limitMs &&
         WaitForSingleObject(child.hProcess, 10) == WAIT_TIMEOUT) {
    if (c.read) {
      ready = taken.size.load() >= kReadBeforeEvent;
      continue;
    }
    const DWORD now = Available(readEnd);
    if (now != held) sameSince = GetTickCount64();
    held = now;
    ready = held > 0 && GetTickCount64() - sameSince >= kFullAfterMs;
  }
  if (ready && c.takesPart) {
    char first[kTakenBeforeEvent];
    DWORD got = 0;
    ready = ReadFile(readEnd, first, sizeof first, &got, nullptr) && got == sizeof first;
    taken.bytes.assign(first, got);
    // Time for the writer to go on into the room made.
    Sleep(static_cast<DWORD>(kFullAfterMs));
  }
  SetEvent(signal);
  const ULONGLONG eventAt = GetTickCount64();
  const bool ended = WaitForSingleObject(child.hProcess, limitMs) == WAIT_OBJECT_0;
  const ULONGLONG tookMs = GetTickCount64() - eventAt;
  if (!ended) TerminateProcess(child.hProcess, 1);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  if (c.read) {
    reader.join();
  } else {
    ReadAll(readEnd, taken);
  }
  CloseHandle(readEnd);
  CloseHandle(signal);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);

  const std::string& out = taken.bytes;
  std::size_t lines = 0;
  for (const char byte : out) lines += byte == '\n';
  const std::size_t tail = out.size() - (out.rfind('\n') + 1);
  const bool fromTheFirst = Lines(lines + 1).compare(0, out.size(), out) == 0;
  const bool whole = tail == 0 && !out.empty();
  std::printf(
      "%s: %s %llu ms after the event, code 0x%08lx; the pipe held %zu bytes: %zu "
      "lines, then %zu bytes of the next\n",
      c.what.c_str(), ended ? "ended" : "still running, ended by the test", tookMs, code,
      out.size(), lines, tail);
  const bool passed =
      ready && ended && code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT) && fromTheFirst && whole;
  const char* what = c.what.c_str();
  if (!ready) std::printf("%s: the pipe was not %s in time\n", what, c.read ? "read" : "full");
  if (!fromTheFirst) std::printf("%s: the bytes are not the run's lines from the first\n", what);
  if (!whole) std::printf("%s: the pipe does not hold whole lines only\n", what);
  return passed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wcscmp(argv[1], kWriterRole) == 0) {
    const EventAfter after{
        reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::wcstoull(argv[3], nullptr, 10))),
        static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10))};
    WriteUntilInterrupted(after);
  }
  // Each line out at once, so that a test that dies keeps what it printed.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::vector<Case> cases = {
      {"Ctrl-C, the write waiting on a full pipe", CTRL_C_EVENT, false},
      {"Ctrl-Break, the write waiting on a full pipe", CTRL_BREAK_EVENT, false},
      {"the console closed, the write waiting on a full pipe", CTRL_CLOSE_EVENT, false},
      {"Ctrl-C, the pipe read", CTRL_C_EVENT, true},
  };
  // Buffers below a block, at it and above it.
  for (DWORD bytes : {512, 1000, 3000, 4095, 4096, 8192}) {
    cases.push_back({"Ctrl-C, " + std::to_string(kTakenBeforeEvent) +
                         " bytes taken of a full pipe of " + std::to_string(bytes) + " bytes",
                     CTRL_C_EVENT, false, bytes, true});
  }
  const DWORD limitMs = static_cast<DWORD>(kLimitSeconds * TimeScale() * 1000);
  bool passed = true;
  for (const Case& c : cases) passed = Run(c, limitMs) && passed;
  return passed ? 0 : 1;
}
