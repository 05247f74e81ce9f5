// Measures how long Wine takes to hand over an input report that is there
// already: sends the poll command to the first unit the program finds,
// waits a second, so that the reports the unit sends meanwhile are queued,
// then reads them up to the answer and prints, for each, the time from
// its ReadFile to its end, and whether the read ended pending. Exit code 0
// once the answer came; 1, with the reason on standard error, otherwise.
// usage: hand_over_probe
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "device_path_list.h"
#include "open_device.h"
#include "platform_calls.h"
#include "poll_command.h"

namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Waits for the operation without a clock: the caller's limit ends a hang.
bool Finish(HANDLE device, OVERLAPPED& operation, BOOL started) {
  DWORD bytes = 0;
  if (!started && GetLastError() != ERROR_IO_PENDING) return false;
  return GetOverlappedResult(device, &operation, &bytes, TRUE) && bytes > 0;
}

}  // namespace

int main() {
  portpoll::DevicePathList units;
  HANDLE unit = portpoll::FindDevices(units) > 0
                    ? portpoll::OpenDevice(units.head->path.c_str(), FILE_FLAG_OVERLAPPED)
                    : INVALID_HANDLE_VALUE;
  PHIDP_PREPARSED_DATA data = nullptr;
  HIDP_CAPS caps{};
  if (unit == INVALID_HANDLE_VALUE || !HidD_GetPreparsedData(unit, &data) ||
      HidP_GetCaps(data, &caps) != HIDP_STATUS_SUCCESS) {
    std::fputs("hand_over_probe: no unit to read\n", stderr);
    return 1;
  }
  HidD_FreePreparsedData(data);
  std::uint8_t command[portpoll::kPayloadSize] = {};
  portpoll::SetPollCommand(command);
  std::vector<std::uint8_t> out(caps.OutputReportByteLength, 0);
  std::vector<std::uint8_t> in(caps.InputReportByteLength, 0);
  std::copy(std::begin(command), std::end(command), out.begin() + 1);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED operation{};
  operation.hEvent = done;
  if (!Finish(unit, operation,
              WriteFile(unit, out.data(), caps.OutputReportByteLength, nullptr, &operation))) {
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
    const BOOL now = ReadFile(unit, in.data(), caps.InputReportByteLength, nullptr, &operation);
    const bool pending = !now && GetLastError() == ERROR_IO_PENDING;
    if (!Finish(unit, operation, now)) {
      std::fprintf(stderr, "hand_over_probe: read %d failed: error %lu\n", report, GetLastError());
      return 1;
    }
    QueryPerformanceCounter(&end);
    std::printf("report %d: %.3f ms%s\n", report, Seconds(start, end) * 1000,
                pending ? ", pending" : "");
    if (in[portpoll::kReportSize - 1] == command[portpoll::kEchoByte]) break;
  }
  CloseHandle(done);
  CloseHandle(unit);
  return 0;
}
