// Measures how long Wine takes to hand over an input report that is there
// already: sends the poll command to the first unit the program finds,
// waits a second, so that the reports the unit sends meanwhile are queued,
// then reads them up to the answer and prints, for each, the time from
// its ReadFile to its end, and whether the read ended pending. Exit code 0
// once the answer came; 1, with the reason on standard error, otherwise.
// usage: hand_over_probe
#include <cstdint>
#include <cstdio>
#include <vector>

#include "first_unit.h"
#include "unit_wire.h"

namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main() {
  firstunit::Unit unit;
  if (!firstunit::Open("hand_over_probe", unit)) return 1;
  std::vector<std::uint8_t> out = firstunit::PollReport(unit);
  std::vector<std::uint8_t> in(unit.inLength, 0);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED operation{};
  operation.hEvent = done;
  if (!firstunit::Finish(unit.handle, operation,
                         WriteFile(unit.handle, out.data(), unit.outLength, nullptr, &operation))) {
    std::fputs("hand_over_probe: the command was not sent\n", stderr);
    return 1;
  }
  Sleep(1000);
  for (int report = 1;; ++report) {
    operation = OVERLAPPED{};
    operation.hEvent = done;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&start);
    const BOOL now = ReadFile(unit.handle, in.data(), unit.inLength, nullptr, &operation);
    const bool pending = !now && GetLastError() == ERROR_IO_PENDING;
    if (!firstunit::Finish(unit.handle, operation, now)) {
      std::fprintf(stderr, "hand_over_probe: read %d failed: error %lu\n", report, GetLastError());
      return 1;
    }
    QueryPerformanceCounter(&end);
    std::printf("report %d: %.3f ms%s\n", report, Seconds(start, end) * 1000,
                pending ? ", pending" : "");
    if (in[portpoll::kReportSize - 1] == out[portpoll::kReportSize - 1]) break;
  }
  CloseHandle(done);
  CloseHandle(unit.handle);
  return 0;
}
