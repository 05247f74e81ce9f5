/*
 * Opens a HID device for overlapped I/O, builds the poll report for it and waits for transfers to
 * end. Open must succeed first, because PollReport sizes its buffer by the output length that Open
 * stores in the unit.
 */
#include "first_unit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "device_path_list.h"
#include "open_device.h"
#include "poll_command.h"
#include "unit_wire.h"

namespace firstunit {

bool Open(const char* program, Unit& unit) {
  portpoll::DevicePathList units;
  if (portpoll::FindDevices(units) > 0) {
    unit.handle = portpoll::OpenDevice(units.head->path.c_str(), FILE_FLAG_OVERLAPPED);
  }
  // Still the default from Unit when no device was found, so one test covers both an empty list
  // and a failed open.
  if (unit.handle == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "%s: no unit to open\n", program);
    return false;
  }
  PHIDP_PREPARSED_DATA data = nullptr;
  HIDP_CAPS caps{};
  const bool described =
      HidD_GetPreparsedData(unit.handle, &data) && HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS;
  if (data) HidD_FreePreparsedData(data);
  unit.inLength = caps.InputReportByteLength;
  unit.outLength = caps.OutputReportByteLength;
  if (!described || unit.inLength < portpoll::kReportSize ||
      unit.outLength < portpoll::kReportSize) {
    std::fprintf(stderr, "%s: the unit's report lengths cannot be read\n", program);
    return false;
  }
  return true;
}

std::vector<std::uint8_t> PollReport(const Unit& unit) {
  std::uint8_t command[portpoll::kPayloadSize] = {};
  portpoll::SetPollCommand(command);
  std::vector<std::uint8_t> report(unit.outLength, 0);
  // Byte 0 is the report ID that Windows expects ahead of the payload; it stays 0, and the command
  // starts at byte 1.
  std::copy(std::begin(command), std::end(command), report.begin() + 1);
  return report;
}

bool Finish(HANDLE device, OVERLAPPED& operation, BOOL started) {
  DWORD bytes = 0;
  // The caller passes the ReadFile or WriteFile result directly, so the last error is still that
  // call's; pending means under way, not failed.
  if (!started && GetLastError() != ERROR_IO_PENDING) return false;
  // TRUE blocks until the transfer ends; one that moved no bytes counts as failed.
  return GetOverlappedResult(device, &operation, &bytes, TRUE) && bytes > 0;
}

}  // namespace firstunit
