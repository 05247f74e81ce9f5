// Opens a device interface for synchronous reading and writing, shared.
#pragma once

#include "hid_platform.h"

namespace portpoll {

// The handle, or INVALID_HANDLE_VALUE when the device cannot be opened so.
HANDLE OpenDevice(const wchar_t* path);

}  // namespace portpoll
