/*
 * Wraps CreateFileW with OPEN_EXISTING, so a missing path fails instead of being created.
 */
#include "open_device.h"

namespace portpoll {

HANDLE OpenDevice(const wchar_t* path, DWORD flags) {
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, flags, nullptr);
}

}  // namespace portpoll
