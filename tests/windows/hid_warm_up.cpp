// Sends the emulated units' warm-up report to the first unit the program
// finds, and waits for the report that answers it, so that a VM case's
// session has carried one input report before the program's runs. Exit
// code 0 once the report came; 1, with the reason on standard error, when
// it cannot be sent.
// usage: hid_warm_up
#include <cstdint>
#include <cstdio>
#include <vector>

#include "device_path_list.h"
#include "open_device.h"
#include "platform_calls.h"
#include "warm_up_report.h"

namespace {

bool ReportLengths(HANDLE device, USHORT& in, USHORT& out) {
  PHIDP_PREPARSED_DATA data = nullptr;
  if (!HidD_GetPreparsedData(device, &data)) return false;
  HIDP_CAPS caps{};
  const bool described = HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS;
  HidD_FreePreparsedData(data);
  in = caps.InputReportByteLength;
  out = caps.OutputReportByteLength;
  return described && in > 0 && out > 1;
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
  std::vector<std::uint8_t> out(outLength, 0);
  std::vector<std::uint8_t> in(inLength, 0);
  out[1] = vmunit::kWarmUpCommand;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED operation{};
  operation.hEvent = done;
  const bool sent =
      Finish(unit, operation, WriteFile(unit, out.data(), outLength, nullptr, &operation));
  operation = OVERLAPPED{};
  operation.hEvent = done;
  const bool came =
      sent && Finish(unit, operation, ReadFile(unit, in.data(), inLength, nullptr, &operation));
  if (!came) {
    std::fprintf(stderr, "hid_warm_up: the warm-up report was not %s: error %lu\n",
                 sent ? "answered" : "sent", GetLastError());
  }
  CloseHandle(done);
  CloseHandle(unit);
  return came ? 0 : 1;
}
