#include "device_link.h"

#include <cstring>

#include "open_device.h"

namespace portpoll {

DeviceLink::~DeviceLink() { Close(); }

bool DeviceLink::Open(const wchar_t* path) {
  Close();
  HANDLE device = OpenDevice(path);
  if (device == INVALID_HANDLE_VALUE) return false;

  PHIDP_PREPARSED_DATA data = nullptr;
  HIDP_CAPS found{};
  const bool described = HidD_GetPreparsedData(device, &data);
  const bool usable = described && HidP_GetCaps(data, &found) == HIDP_STATUS_SUCCESS &&
                      found.InputReportByteLength >= kReportSize &&
                      found.OutputReportByteLength >= kReportSize;
  if (!usable) {
    if (described) HidD_FreePreparsedData(data);
    CloseHandle(device);
    return false;
  }

  handle = device;
  preparsed = data;
  caps = found;
  // Zeroed, so that bytes the framing never sets go out as 0.
  outReport = std::make_unique<std::uint8_t[]>(caps.OutputReportByteLength);
  inReport = std::make_unique<std::uint8_t[]>(caps.InputReportByteLength);
  return true;
}

bool DeviceLink::Exchange(const std::uint8_t (&command)[kPayloadSize],
                          std::uint8_t (&reply)[kPayloadSize]) {
  if (!handle) return false;
  outReport[0] = 0;
  std::memcpy(&outReport[1], command, kPayloadSize);

  DWORD written = 0;
  WriteFile(handle, outReport.get(), caps.OutputReportByteLength, &written,
            nullptr);
  if (written != caps.OutputReportByteLength) return false;

  DWORD read = 0;
  for (;;) {
    if (!ReadFile(handle, inReport.get(), caps.InputReportByteLength, &read,
                  nullptr)) {
      return false;
    }
    // A report too short to hold the echo byte cannot be told apart from
    // the answer, and is no answer either.
    if (read < kReportSize) return false;
    if (inReport[kReportSize - 1] == outReport[kReportSize - 1]) break;
  }
  if (read != caps.InputReportByteLength) return false;

  std::memcpy(reply, &inReport[1], kPayloadSize);
  return true;
}

void DeviceLink::Close() {
  if (!handle) return;
  CloseHandle(handle);
  HidD_FreePreparsedData(preparsed);
  preparsed = nullptr;
  outReport.reset();
  inReport.reset();
  handle = nullptr;
}

}  // namespace portpoll
