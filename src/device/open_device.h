// Opens a device interface for reading and writing, shared.
#pragma once

#include "platform_calls.h"

namespace portpoll {

// The handle, or INVALID_HANDLE_VALUE when the device cannot be opened so.
// flags is 0 or FILE_FLAG_OVERLAPPED.
HANDLE OpenDevice(const wchar_t* path, DWORD flags);

}  // namespace portpoll
