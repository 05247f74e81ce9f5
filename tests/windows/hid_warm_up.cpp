// Sends the poll command to the first unit the program finds, and reads
// the reports that come until the one that answers it, so that a VM case's
// session has carried its first input reports before the program's runs.
// The unit takes it as its first exchange; the case then starts the unit's
// counts again. Exit code 0 once the answer came; 1, with the reason on
// standard error, when it cannot be sent.
// usage: hid_warm_up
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

bool ReportLengths(HANDLE device, USHORT& in, USHORT& out) {
  PHIDP_PREPARSED_DATA data = nullptr;
  if (!HidD_GetPreparsedData(device, &data)) return false;
  HIDP_CAPS caps{};
  const bool described = HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS;
  HidD_FreePreparsedData(data);
  in = caps.InputReportByteLength;
  out = caps.OutputReportByteLength;
  return described && in >= portpoll::kReportSize && out >= portpoll::kReportSize;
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
  if (unit == INVALID_HANDLE_VALUE) {
    std::fputs("hid_warm_up: no unit to open\n", stderr);
    return 1;
  }
  USHORT inLength = 0;
  USHORT outLength = 0;
  if (!ReportLengths(unit, inLength, outLength)) {
    std::fputs("hid_warm_up: the unit's report lengths cannot be read\n", stderr);
    return 1;
  }
  std::uint8_t command[portpoll::kPayloadSize] = {};
  portpoll::SetPollCommand(command);
  std::vector<std::uint8_t> out(outLength, 0);
  std::vector<std::uint8_t> in(inLength, 0);
  std::copy(std::begin(command), std::end(command), out.begin() + 1);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED operation{};
  operation.hEvent = done;
  const bool sent =
      Finish(unit, operation, WriteFile(unit, out.data(), outLength, nullptr, &operation));
  // Reports with another echo byte come before the answer when the unit
  // sends them.
  bool came = false;
  while (sent && !came) {
    operation = OVERLAPPED{};
    operation.hEvent = done;
    if (!Finish(unit, operation, ReadFile(unit, in.data(), inLength, nullptr, &operation))) break;
    came = in[portpoll::kReportSize - 1] == command[portpoll::kEchoByte];
  }
  if (!came) {
    std::fprintf(stderr, "hid_warm_up: the poll command was not %s: error %lu\n",
                 sent ? "answered" : "sent", GetLastError());
  }
  CloseHandle(done);
  CloseHandle(unit);
  return came ? 0 : 1;
}
