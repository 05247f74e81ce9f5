// The Windows SDK's device-interface, HID and file calls that the device
// code uses. The HID headers carry no C++ linkage of their own.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <setupapi.h>

extern "C" {
#include <hidsdi.h>
// It needs the types that hidsdi.h brings in.
#include <hidpi.h>
}

// The record sizes that the device code sets in their size fields.
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == (sizeof(void*) == 8 ? 8 : 6),
              "SP_DEVICE_INTERFACE_DETAIL_DATA_W is 8 bytes on x64, 6 on x86");
static_assert(sizeof(HIDD_ATTRIBUTES) == 12, "HIDD_ATTRIBUTES is 12 bytes");
