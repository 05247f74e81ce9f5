// The calls of standin_setupapi.h: the host's interfaces as a device
// information set, with the checks and results that the Windows versions
// have where callers can see them.
#include <cstddef>
#include <cstring>
#include <memory>

#include "standin_setupapi.h"
#include "standin_state.h"

namespace standin {
namespace {

constexpr DWORD kInterfaceActive = 1;
constexpr std::size_t kDetailPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

InterfaceSet* FindSet(HDEVINFO set) {
  return static_cast<InterfaceSet*>(state().handles.Find(set, Kind::kSet));
}

const HostInterface* FindInterface(HDEVINFO set, const SP_DEVICE_INTERFACE_DATA* data) {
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
}  // namespace standin

using namespace standin;

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR /*enumerator*/, HWND /*parent*/,
                              DWORD flags) {
  auto set = std::make_unique<InterfaceSet>();
  const bool hidInterfaces =
      classGuid && SameGuid(*classGuid, kHidInterfaceGuid) && (flags & DIGCF_DEVICEINTERFACE);
  Host* host = state().host;
  if (hidInterfaces && host && !host->ListInterfaces(set->interfaces)) {
    return Fail(ERROR_GEN_FAILURE, INVALID_HANDLE_VALUE);
  }
  HDEVINFO handle = Keep(Kind::kSet, std::move(set));
  return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA /*deviceInfo*/,
                                 const GUID* interfaceClassGuid, DWORD memberIndex,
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

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
                                      PDWORD requiredSize, PSP_DEVINFO_DATA /*deviceInfo*/) {
  const HostInterface* entry = FindInterface(set, interfaceData);
  if (!entry) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const std::size_t needed = kDetailPathOffset + (entry->path.size() + 1) * sizeof(WCHAR);
  const DWORD reported = entry->detail == DetailAnswer::kReportsSize ? entry->reportedSize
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
  std::memcpy(detail->DevicePath, entry->path.c_str(), (entry->path.size() + 1) * sizeof(WCHAR));
  if (requiredSize) *requiredSize = static_cast<DWORD>(needed);
  return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  if (!state().handles.Remove(set, Kind::kSet)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return TRUE;
}
