// The Windows calls of standin_calls.h on top of the active host, with the
// checks and results the Windows versions have where callers can see them.
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "deadline.h"
#include "host.h"
#include "report_descriptor.h"
#include "standin_calls.h"
#include "waits.h"

struct HIDP_PREPARSED_DATA {
  std::vector<std::uint8_t> descriptor;
};

namespace standin {
namespace {

constexpr GUID kHidInterfaceGuid = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr DWORD kInterfaceActive = 1;
constexpr std::size_t kDetailPathOffset =
    offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);

// Operation results as the stand-in keeps them in OVERLAPPED::Internal:
// a Windows error code, or this while the operation is in flight.
constexpr ULONG_PTR kInFlight = 0x103;

struct InterfaceSet {
  std::vector<HostInterface> interfaces;
};

struct PendingRead {
  OVERLAPPED* operation = nullptr;
  std::uint8_t* buffer = nullptr;
  DWORD length = 0;
};

struct OpenDevice {
  std::unique_ptr<HostDevice> host;
  bool overlapped = false;
  PendingRead pending;
};

struct Event {
  bool manualReset = false;
  bool signalled = false;
};

struct State {
  Host* override = nullptr;
  std::uintptr_t nextHandle = 0x1000;
  std::map<HANDLE, OpenDevice> devices;
  std::map<HANDLE, Event> events;
  std::map<HDEVINFO, std::unique_ptr<InterfaceSet>> sets;
  std::size_t preparsed = 0;
  DWORD lastError = ERROR_SUCCESS;
};

State& state() {
  static State s;
  return s;
}

Host& ActiveHost() {
  return state().override ? *state().override : DefaultHost();
}

HANDLE NewHandle() {
  HANDLE handle = reinterpret_cast<HANDLE>(state().nextHandle);
  state().nextHandle += 4;
  return handle;
}

template <typename Result>
Result Fail(DWORD error, Result result) {
  state().lastError = error;
  return result;
}

bool SameGuid(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

OpenDevice* FindOpen(HANDLE handle) {
  auto found = state().devices.find(handle);
  return found == state().devices.end() ? nullptr : &found->second;
}

HostDevice* FindDevice(HANDLE handle) {
  OpenDevice* open = FindOpen(handle);
  return open ? open->host.get() : nullptr;
}

Event* FindEvent(HANDLE handle) {
  auto found = state().events.find(handle);
  return found == state().events.end() ? nullptr : &found->second;
}

void Signal(HANDLE event) {
  if (Event* found = FindEvent(event)) found->signalled = true;
}

void Complete(OpenDevice& device, DWORD error, DWORD bytes) {
  OVERLAPPED* operation = device.pending.operation;
  device.pending = PendingRead{};
  operation->Internal = error;
  operation->InternalHigh = bytes;
  Signal(operation->hEvent);
}

// False when the host passed the report over: the read is still pending.
bool ReadNow(OpenDevice& device) {
  const Transfer done =
      device.host->ReadReport(device.pending.buffer, device.pending.length);
  if (done.passedOver) return false;
  Complete(device, done.ok ? ERROR_SUCCESS : done.error, done.ok ? done.bytes : 0);
  return true;
}

// Waits for the host to have the pending read's report, and reads it; the
// limit runs from the wait's start and covers every wait for a report the
// host says will come, and every report that it passes over.
DWORD WaitForRead(OpenDevice& device, DWORD milliseconds, bool alertable) {
  platform::Deadline limit(GetTickCount, milliseconds);
  limit.Start();
  for (;;) {
    const ReportReadiness readiness = device.host->WhenReportReady();
    if (readiness.afterMs == 0) {
      if (ReadNow(device)) return WAIT_OBJECT_0;
      if (limit.RemainingMs() == 0) return WAIT_TIMEOUT;
      continue;
    }
    const DWORD left = limit.RemainingMs();
    const bool sooner = readiness.afterMs > 0 &&
                        (left == INFINITE || static_cast<DWORD>(readiness.afterMs) < left);
    const DWORD span = sooner ? static_cast<DWORD>(readiness.afterMs) : left;
    switch (WaitFor(readiness.fd, span, alertable)) {
      case Woken::kAlerted:
        return WAIT_IO_COMPLETION;
      case Woken::kReady:
        if (ReadNow(device)) return WAIT_OBJECT_0;
        if (limit.RemainingMs() == 0) return WAIT_TIMEOUT;
        break;
      case Woken::kTimedOut:
        if (!sooner) return WAIT_TIMEOUT;
        break;
    }
  }
}

OpenDevice* ReadingInto(HANDLE event) {
  for (auto& [handle, device] : state().devices) {
    if (device.pending.operation && device.pending.operation->hEvent == event) return &device;
  }
  return nullptr;
}

InterfaceSet* FindSet(HDEVINFO set) {
  auto found = state().sets.find(set);
  return found == state().sets.end() ? nullptr : found->second.get();
}

const HostInterface* FindInterface(HDEVINFO set,
                                   const SP_DEVICE_INTERFACE_DATA* data) {
  InterfaceSet* interfaces = FindSet(set);
  if (!interfaces || !data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
    return nullptr;
  }
  // Reserved carries the member index plus one, as set by the enumeration.
  if (data->Reserved == 0 || data->Reserved > interfaces->interfaces.size()) {
    return nullptr;
  }
  return &interfaces->interfaces[data->Reserved - 1];
}

}  // namespace

void UseHost(Host* host) { state().override = host; }

std::size_t OpenHandleCount() {
  return state().devices.size() + state().events.size() + state().sets.size() +
         state().preparsed;
}

}  // namespace standin

using namespace standin;

DWORD GetLastError() { return state().lastError; }

void HidD_GetHidGuid(GUID* hidGuid) { *hidGuid = kHidInterfaceGuid; }

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR /*enumerator*/,
                              HWND /*parent*/, DWORD flags) {
  auto set = std::make_unique<InterfaceSet>();
  const bool hidInterfaces = classGuid && SameGuid(*classGuid, kHidInterfaceGuid) &&
                             (flags & DIGCF_DEVICEINTERFACE);
  if (hidInterfaces && !ActiveHost().ListInterfaces(set->interfaces)) {
    return Fail(ERROR_GEN_FAILURE, INVALID_HANDLE_VALUE);
  }
  HDEVINFO handle = NewHandle();
  state().sets.emplace(handle, std::move(set));
  return handle;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA /*deviceInfo*/,
                                 const GUID* interfaceClassGuid,
                                 DWORD memberIndex,
                                 PSP_DEVICE_INTERFACE_DATA interfaceData) {
  InterfaceSet* interfaces = FindSet(set);
  if (!interfaces) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!interfaceData || interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) ||
      !interfaceClassGuid) {
    return Fail(ERROR_INVALID_USER_BUFFER, FALSE);
  }
  if (!SameGuid(*interfaceClassGuid, kHidInterfaceGuid) ||
      memberIndex >= interfaces->interfaces.size()) {
    return Fail(ERROR_NO_MORE_ITEMS, FALSE);
  }
  interfaceData->InterfaceClassGuid = kHidInterfaceGuid;
  interfaceData->Flags = kInterfaceActive;
  interfaceData->Reserved = memberIndex + 1;
  return TRUE;
}

BOOL SetupDiGetDeviceInterfaceDetailW(
    HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
    PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
    PDWORD requiredSize, PSP_DEVINFO_DATA /*deviceInfo*/) {
  const HostInterface* entry = FindInterface(set, interfaceData);
  if (!entry) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const std::size_t needed =
      kDetailPathOffset + (entry->path.size() + 1) * sizeof(WCHAR);
  const DWORD reported = entry->detail == DetailAnswer::kReportsSize
                             ? entry->reportedSize
                             : static_cast<DWORD>(needed);
  if (!detail) {
    if (detailSize != 0) return Fail(ERROR_INVALID_USER_BUFFER, FALSE);
    if (requiredSize) *requiredSize = reported;
    return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  // The size field is read before anything else, so it must fit.
  if (detailSize < kDetailPathOffset + sizeof(WCHAR) ||
      detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
    return Fail(ERROR_INVALID_USER_BUFFER, FALSE);
  }
  if (detailSize < needed) {
    if (requiredSize) *requiredSize = reported;
    return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  if (entry->detail == DetailAnswer::kFails) {
    return Fail(ERROR_GEN_FAILURE, FALSE);
  }
  std::memcpy(detail->DevicePath, entry->path.c_str(),
              (entry->path.size() + 1) * sizeof(WCHAR));
  if (requiredSize) *requiredSize = static_cast<DWORD>(needed);
  return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  if (state().sets.erase(set) == 0) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return TRUE;
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*security*/, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
  // Devices open for reading and writing, overlapped or not.
  if (!fileName || desiredAccess != (GENERIC_READ | GENERIC_WRITE) ||
      creationDisposition != OPEN_EXISTING ||
      (flagsAndAttributes != 0 && flagsAndAttributes != FILE_FLAG_OVERLAPPED)) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  std::unique_ptr<HostDevice> device = ActiveHost().Open(fileName);
  if (!device) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  HANDLE handle = NewHandle();
  state().devices.emplace(
      handle, OpenDevice{std::move(device), flagsAndAttributes == FILE_FLAG_OVERLAPPED, {}});
  return handle;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES /*security*/, BOOL manualReset,
                    BOOL initialState, LPCWSTR name) {
  if (name) return Fail(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
  HANDLE handle = NewHandle();
  state().events.emplace(handle, Event{manualReset != FALSE, initialState != FALSE});
  return handle;
}

// Closing a device drops its pending read, as Windows cancels it.
BOOL CloseHandle(HANDLE object) {
  if (state().devices.erase(object) == 0 && state().events.erase(object) == 0) {
    return Fail(ERROR_INVALID_HANDLE, FALSE);
  }
  return TRUE;
}

BOOLEAN HidD_GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes) {
  HostDevice* found = FindDevice(device);
  if (!found) return Fail(ERROR_INVALID_HANDLE, BOOLEAN{0});
  if (!attributes || attributes->Size != sizeof(HIDD_ATTRIBUTES)) {
    return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  }
  DeviceIdentity identity;
  if (!found->Identity(identity)) return Fail(ERROR_GEN_FAILURE, BOOLEAN{0});
  attributes->VendorID = identity.vendorId;
  attributes->ProductID = identity.productId;
  attributes->VersionNumber = identity.version;
  return 1;
}

BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* preparsed) {
  HostDevice* found = FindDevice(device);
  if (!found) return Fail(ERROR_INVALID_HANDLE, BOOLEAN{0});
  if (!preparsed) return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  auto data = std::make_unique<HIDP_PREPARSED_DATA>();
  if (!found->ReportDescriptor(data->descriptor)) {
    return Fail(ERROR_GEN_FAILURE, BOOLEAN{0});
  }
  *preparsed = data.release();
  ++state().preparsed;
  return 1;
}

BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed) {
  if (!preparsed) return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  delete preparsed;
  --state().preparsed;
  return 1;
}

NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA preparsed, PHIDP_CAPS caps) {
  ReportLengths lengths;
  if (!preparsed || !caps ||
      !ParseReportDescriptor(preparsed->descriptor.data(),
                             preparsed->descriptor.size(), lengths)) {
    return HIDP_STATUS_INVALID_PREPARSED_DATA;
  }
  *caps = HIDP_CAPS{};
  caps->InputReportByteLength = lengths.input;
  caps->OutputReportByteLength = lengths.output;
  caps->FeatureReportByteLength = lengths.feature;
  return HIDP_STATUS_SUCCESS;
}

namespace {

// The device for an overlapped operation, with its event reset; null, and
// the error left, when the call cannot start one.
OpenDevice* Start(HANDLE file, const void* buffer, LPOVERLAPPED overlapped) {
  OpenDevice* device = FindOpen(file);
  if (!device) return Fail(ERROR_INVALID_HANDLE, static_cast<OpenDevice*>(nullptr));
  Event* event = overlapped ? FindEvent(overlapped->hEvent) : nullptr;
  if (!buffer || !device->overlapped || !event || device->pending.operation) {
    return Fail(ERROR_INVALID_PARAMETER, static_cast<OpenDevice*>(nullptr));
  }
  event->signalled = false;
  overlapped->Internal = kInFlight;
  overlapped->InternalHigh = 0;
  return device;
}

}  // namespace

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite,
               LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  OpenDevice* device = Start(file, buffer, overlapped);
  if (!device) return FALSE;
  const Transfer done =
      device->host->WriteReport(static_cast<const std::uint8_t*>(buffer), bytesToWrite);
  overlapped->Internal = done.ok ? ERROR_SUCCESS : done.error;
  overlapped->InternalHigh = done.ok ? done.bytes : 0;
  Signal(overlapped->hEvent);
  if (!done.ok) return Fail(done.error, FALSE);
  if (bytesWritten) *bytesWritten = done.bytes;
  return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped) {
  if (bytesRead) *bytesRead = 0;
  OpenDevice* device = Start(file, buffer, overlapped);
  if (!device) return FALSE;
  device->pending = {overlapped, static_cast<std::uint8_t*>(buffer), bytesToRead};
  if (device->host->WhenReportReady().afterMs != 0 || !ReadNow(*device)) {
    return Fail(ERROR_IO_PENDING, FALSE);
  }
  if (overlapped->Internal != ERROR_SUCCESS) {
    return Fail(static_cast<DWORD>(overlapped->Internal), FALSE);
  }
  if (bytesRead) *bytesRead = static_cast<DWORD>(overlapped->InternalHigh);
  return TRUE;
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped,
                         LPDWORD bytesTransferred, BOOL wait) {
  OpenDevice* device = FindOpen(file);
  if (!device) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!overlapped || !bytesTransferred) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (overlapped->Internal == kInFlight) {
    if (!wait || device->pending.operation != overlapped) {
      return Fail(ERROR_IO_INCOMPLETE, FALSE);
    }
    WaitForRead(*device, INFINITE, false);
  }
  *bytesTransferred = static_cast<DWORD>(overlapped->InternalHigh);
  if (overlapped->Internal != ERROR_SUCCESS) {
    return Fail(static_cast<DWORD>(overlapped->Internal), FALSE);
  }
  return TRUE;
}

BOOL CancelIo(HANDLE file) {
  OpenDevice* device = FindOpen(file);
  if (!device) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (device->pending.operation) Complete(*device, ERROR_OPERATION_ABORTED, 0);
  return TRUE;
}

DWORD WaitForSingleObjectEx(HANDLE object, DWORD milliseconds, BOOL alertable) {
  Event* event = FindEvent(object);
  if (!event) return Fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
  if (!event->signalled) {
    // With one thread, only the read it belongs to can signal the event.
    OpenDevice* reading = ReadingInto(object);
    if (reading) {
      const DWORD result = WaitForRead(*reading, milliseconds, alertable != FALSE);
      if (result != WAIT_OBJECT_0) return result;
    } else {
      return SleepEx(milliseconds, alertable) == WAIT_IO_COMPLETION ? WAIT_IO_COMPLETION
                                                                    : WAIT_TIMEOUT;
    }
  }
  if (!event->manualReset) event->signalled = false;
  return WAIT_OBJECT_0;
}

