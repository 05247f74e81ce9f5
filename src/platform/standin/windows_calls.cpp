// The Windows calls of standin_calls.h on top of the host chosen, with the
// checks and results the Windows versions have where callers can see them;
// the overlapped I/O is in overlapped_io.cpp.
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "report_descriptor.h"
#include "standin_calls.h"
#include "standin_state.h"

// Holds the descriptor bytes as the host gave them. They are parsed only in HidP_GetCaps, so a
// malformed descriptor is reported there and not when the data is fetched.
struct HIDP_PREPARSED_DATA {
  std::vector<std::uint8_t> descriptor;
};

namespace standin {
namespace {

constexpr GUID kHidInterfaceGuid = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr DWORD kInterfaceActive = 1;
// Sizes are counted from where the path starts, because sizeof the record would also cover the
// path member itself.
constexpr std::size_t kDetailPathOffset =
    offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);

bool SameGuid(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

InterfaceSet* FindSet(HDEVINFO set) {
  return static_cast<InterfaceSet*>(state().handles.Find(set, Kind::kSet));
}

// Null when the set is not open, the record has the wrong size, or its index lies outside the set.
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
  // This points into the set's own vector, so it must not be used once the set is destroyed.
  return &interfaces->interfaces[data->Reserved - 1];
}

// A handle for a new object; null, and the error left, when none is free.
HANDLE Keep(Kind kind, std::unique_ptr<Object> object) {
  HANDLE handle = state().handles.Add(kind, std::move(object));
  if (!handle) state().lastError = ERROR_NO_SYSTEM_RESOURCES;
  return handle;
}

}  // namespace

State theState;

// Only the pointer is kept, so the host must outlive the calls that use it. With null, enumeration
// finds no interfaces and CreateFileW leaves ERROR_FILE_NOT_FOUND.
void UseHost(Host* host) { state().host = host; }

// Preparsed data is a plain heap pointer and not an entry of the handle table, so its own counter
// is added to the counts of the three kinds.
std::size_t OpenHandleCount() {
  const HandleTable& handles = state().handles;
  return handles.Count(Kind::kDevice) + handles.Count(Kind::kEvent) +
         handles.Count(Kind::kSet) + state().preparsed;
}

}  // namespace standin

using namespace standin;

// The SetupDi and HidD calls do not reset the code when they succeed, so it has a meaning only
// right after a failure.
DWORD GetLastError() { return state().lastError; }

void HidD_GetHidGuid(GUID* hidGuid) { *hidGuid = kHidInterfaceGuid; }

// Another class, a missing DIGCF_DEVICEINTERFACE flag or no host still gives a usable set, only an
// empty one, whose enumeration ends at once. The interfaces are listed here, once: a device that
// arrives later shows up only in a new set.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR /*enumerator*/,
                              HWND /*parent*/, DWORD flags) {
  auto set = std::make_unique<InterfaceSet>();
  const bool hidInterfaces = classGuid && SameGuid(*classGuid, kHidInterfaceGuid) &&
                             (flags & DIGCF_DEVICEINTERFACE);
  Host* host = state().host;
  if (hidInterfaces && host && !host->ListInterfaces(set->interfaces)) {
    return Fail(ERROR_GEN_FAILURE, INVALID_HANDLE_VALUE);
  }
  HDEVINFO handle = Keep(Kind::kSet, std::move(set));
  // Keep signals failure with null, but callers of this function compare with
  // INVALID_HANDLE_VALUE.
  return handle ? handle : INVALID_HANDLE_VALUE;
}

// Callers count memberIndex up from 0 until the call fails with ERROR_NO_MORE_ITEMS, which is also
// the answer for any class but HID.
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
  // Stored one higher, so that the 0 of a record never filled in is told apart from the first
  // member: index 0 is kept as 1, and FindInterface takes the one off again.
  interfaceData->Reserved = memberIndex + 1;
  return TRUE;
}

// Meant to be called twice: first with no buffer and size 0, which fails with
// ERROR_INSUFFICIENT_BUFFER but tells the size, then with a buffer of that size whose cbSize is
// set.
BOOL SetupDiGetDeviceInterfaceDetailW(
    HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
    PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
    PDWORD requiredSize, PSP_DEVINFO_DATA /*deviceInfo*/) {
  const HostInterface* entry = FindInterface(set, interfaceData);
  if (!entry) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // In bytes, with the terminating null: a path of 10 characters needs the offset plus 11 times
  // sizeof(WCHAR).
  const std::size_t needed =
      kDetailPathOffset + (entry->path.size() + 1) * sizeof(WCHAR);
  // A host may have an interface report a size that is not the real one. The checks and the copy
  // below go by the real size, so a reported size that is too small makes the second call fail
  // instead of overrunning the buffer.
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
  // Tested only after the size checks, so that an interface set to fail still answers the size
  // query and fails when its path is fetched.
  if (entry->detail == DetailAnswer::kFails) {
    return Fail(ERROR_GEN_FAILURE, FALSE);
  }
  std::memcpy(detail->DevicePath, entry->path.c_str(),
              (entry->path.size() + 1) * sizeof(WCHAR));
  if (requiredSize) *requiredSize = static_cast<DWORD>(needed);
  return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  if (!state().handles.Remove(set, Kind::kSet)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return TRUE;
}

// A missing host and a host that does not open the path look the same to the caller: both leave
// ERROR_FILE_NOT_FOUND. Whether the device is overlapped is settled here and stored with it.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*security*/, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
  // Devices open for reading and writing, overlapped or not.
  if (!fileName || desiredAccess != (GENERIC_READ | GENERIC_WRITE) ||
      creationDisposition != OPEN_EXISTING ||
      (flagsAndAttributes != 0 && flagsAndAttributes != FILE_FLAG_OVERLAPPED)) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  Host* host = state().host;
  std::unique_ptr<HostDevice> device = host ? host->Open(fileName) : nullptr;
  if (!device) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  HANDLE handle = Keep(Kind::kDevice, std::make_unique<OpenDevice>(
                                          std::move(device),
                                          flagsAndAttributes == FILE_FLAG_OVERLAPPED));
  return handle ? handle : INVALID_HANDLE_VALUE;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES /*security*/, BOOL manualReset,
                    BOOL initialState, LPCWSTR name) {
  if (name) return Fail(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
  return Keep(Kind::kEvent,
              std::make_unique<Event>(manualReset != FALSE, initialState != FALSE));
}

// Closing a device drops its pending read, as Windows cancels it.
BOOL CloseHandle(HANDLE object) {
  // The handle is tried as a device, then as an event. A device-interface set is neither, and goes
  // through SetupDiDestroyDeviceInfoList instead.
  if (!state().handles.Remove(object, Kind::kDevice) &&
      !state().handles.Remove(object, Kind::kEvent)) {
    return Fail(ERROR_INVALID_HANDLE, FALSE);
  }
  return TRUE;
}

BOOLEAN HidD_GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes) {
  OpenDevice* open = FindDevice(device);
  if (!open) return Fail(ERROR_INVALID_HANDLE, BOOLEAN{0});
  if (!attributes || attributes->Size != sizeof(HIDD_ATTRIBUTES)) {
    return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  }
  // Filled as a local first, so that the caller's record stays untouched when the host fails.
  DeviceIdentity identity;
  if (!open->host->Identity(identity)) return Fail(ERROR_GEN_FAILURE, BOOLEAN{0});
  attributes->VendorID = identity.vendorId;
  attributes->ProductID = identity.productId;
  attributes->VersionNumber = identity.version;
  return 1;
}

// On success the caller owns the data and must give it back through HidD_FreePreparsedData, or
// OpenHandleCount stays one too high. It does not depend on the device handle staying open.
BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* preparsed) {
  OpenDevice* open = FindDevice(device);
  if (!open) return Fail(ERROR_INVALID_HANDLE, BOOLEAN{0});
  if (!preparsed) return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  // Owned here until the host has delivered, so a failure frees it and changes neither the
  // caller's pointer nor the count.
  auto data = std::make_unique<HIDP_PREPARSED_DATA>();
  if (!open->host->ReportDescriptor(data->descriptor)) {
    return Fail(ERROR_GEN_FAILURE, BOOLEAN{0});
  }
  *preparsed = data.release();
  ++state().preparsed;
  return 1;
}

// The pointer must come from HidD_GetPreparsedData and be given back once only, as both the delete
// and the count rely on that.
BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed) {
  if (!preparsed) return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  delete preparsed;
  --state().preparsed;
  return 1;
}

// Reports through its status and leaves the last error alone. Null arguments and a descriptor that
// does not parse give the same status, with caps unwritten; on success the fields other than the
// three lengths are zero.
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
