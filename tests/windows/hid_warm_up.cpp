// Sends the emulated units' warm-up report to the first unit Wine lists and
// waits for the report that answers it, so that a VM case's session has
// carried one input report before the program's runs. Exit code 0 once the
// report came; 1, with the reason on standard error, when it cannot be sent.
// usage: hid_warm_up
#include <windows.h>

#include <setupapi.h>

extern "C" {
#include <hidsdi.h>
}

#include <cstdint>
#include <cstdio>
#include <vector>

#include "warm_up_report.h"

namespace {

bool IsUnit(HANDLE device) {
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof(attributes);
  return HidD_GetAttributes(device, &attributes) && attributes.VendorID == 0x1352 &&
         (attributes.ProductID == 0x0120 || attributes.ProductID == 0x0121);
}

// The first unit in the HID interfaces' order, opened for overlapped
// reading and writing; INVALID_HANDLE_VALUE when there is none.
HANDLE OpenFirstUnit() {
  GUID hid;
  HidD_GetHidGuid(&hid);
  HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  HANDLE unit = INVALID_HANDLE_VALUE;
  SP_DEVICE_INTERFACE_DATA entry{};
  entry.cbSize = sizeof(entry);
  for (DWORD i = 0; unit == INVALID_HANDLE_VALUE &&
                    SetupDiEnumDeviceInterfaces(set, nullptr, &hid, i, &entry);
       ++i) {
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &entry, nullptr, 0, &size, nullptr);
    std::vector<std::uint8_t> buffer(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(*detail);
    if (size == 0 ||
        !SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, size, nullptr, nullptr)) {
      continue;
    }
    HANDLE device = CreateFileW(detail->DevicePath, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) continue;
    if (IsUnit(device)) {
      unit = device;
    } else {
      CloseHandle(device);
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return unit;
}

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
  HANDLE unit = OpenFirstUnit();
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
  const bool sent = Finish(unit, operation, WriteFile(unit, out.data(), outLength, nullptr, &operation));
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
