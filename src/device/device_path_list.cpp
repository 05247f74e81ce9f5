/*
 * Walks the HID interfaces present on the system and appends the path of each one whose vendor and
 * product numbers match to the caller's list. A candidate is opened only for that check and closed
 * again, so the list holds paths and no handles. Enumeration order becomes list order, which Poll
 * uses as the slot numbers.
 */
#include "device_path_list.h"

#include <cstddef>
#include <memory>

#include "open_device.h"
#include "platform_calls.h"

namespace portpoll {
namespace {

// A detail record must hold its size field and at least an empty path.
constexpr DWORD kSmallestDetail =
    offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + sizeof(WCHAR);

bool IsUnit(const HIDD_ATTRIBUTES& attributes) {
  if (attributes.VendorID != kVendorId) return false;
  for (std::uint16_t productId : kProductIds) {
    if (attributes.ProductID == productId) return true;
  }
  return false;
}

// Opens the interface briefly to read its identity.
bool PathIsUnit(const wchar_t* path) {
  HANDLE device = OpenDevice(path, 0);
  if (device == INVALID_HANDLE_VALUE) return false;
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof(HIDD_ATTRIBUTES);
  const bool unit = HidD_GetAttributes(device, &attributes) && IsUnit(attributes);
  CloseHandle(device);
  return unit;
}

}  // namespace

DevicePathList::~DevicePathList() {
  while (head) {
    // Read before the delete, as the node's link goes with it.
    DevicePathNode* next = head->next;
    delete head;
    head = next;
  }
  tail = nullptr;
}

void DevicePathList::Append(const wchar_t* path) {
  auto* node = new DevicePathNode{nullptr, path};
  // A null tail means an empty list, so the first node becomes head and tail both.
  if (tail) {
    tail->next = node;
  } else {
    head = node;
  }
  tail = node;
}

std::int32_t FindDevices(DevicePathList& list) {
  GUID hidGuid;
  HidD_GetHidGuid(&hidGuid);
  HDEVINFO set =
      SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return 0;

  std::int32_t count = 0;
  SP_DEVICE_INTERFACE_DATA interfaceData{};
  interfaceData.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
  for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, index, &interfaceData);
       ++index) {
    // Only the size matters here: this call fails by design.
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &size, nullptr);
    // The size stays 0 when the call reports none, so that interface is skipped too.
    if (size < kSmallestDetail) continue;

    auto buffer = std::make_unique<unsigned char[]>(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.get());
    // The fixed structure's size, not the buffer's: the call rejects any other value.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, size, nullptr, nullptr)) {
      continue;
    }
    if (PathIsUnit(detail->DevicePath)) {
      list.Append(detail->DevicePath);
      // Raised only with an append, as Poll follows that many links, up to kMaxDevices, without a
      // null check.
      ++count;
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return count;
}

}  // namespace portpoll
