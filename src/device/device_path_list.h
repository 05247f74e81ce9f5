// The attached units' device paths, in the order the system enumerates them;
// a unit's position in the list is its slot.
#pragma once

#include <cstdint>
#include <string>

namespace portpoll {

constexpr std::uint16_t kVendorId = 0x1352;
constexpr std::uint16_t kProductIds[] = {0x0120, 0x0121};

struct DevicePathNode {
  DevicePathNode* next = nullptr;
  std::wstring path;
};

class DevicePathList {
 public:
  DevicePathList() = default;
  DevicePathList(const DevicePathList&) = delete;
  DevicePathList& operator=(const DevicePathList&) = delete;
  ~DevicePathList();

  void Append(const wchar_t* path);

  DevicePathNode* head = nullptr;
  DevicePathNode* tail = nullptr;
};

// Appends one node per attached unit and returns how many it appended.
std::int32_t FindDevices(DevicePathList& list);

}  // namespace portpoll
