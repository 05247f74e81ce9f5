// What the stand-in's calls share: the objects behind handles, the host
// chosen and the error that GetLastError reports.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "handle_table.h"
#include "host.h"
#include "standin_calls.h"

namespace standin {

struct PendingRead {
  OVERLAPPED* operation = nullptr;
  std::uint8_t* buffer = nullptr;
  DWORD length = 0;
};

struct OpenDevice : Object {
  OpenDevice(std::unique_ptr<HostDevice> device, bool overlappedOnly)
      : host(std::move(device)), overlapped(overlappedOnly) {}
  std::unique_ptr<HostDevice> host;
  bool overlapped;
  PendingRead pending;
};

struct Event : Object {
  Event(bool manual, bool initial) : manualReset(manual), signalled(initial) {}
  bool manualReset;
  bool signalled;
  // The device whose pending read signals this event, so that a wait on it
  // is a wait for that read; null for none. The device's close clears it.
  OpenDevice* reader = nullptr;
};

struct InterfaceSet : Object {
  std::vector<HostInterface> interfaces;
};

constexpr GUID kHidInterfaceGuid = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

struct State {
  Host* host = nullptr;  // none: no devices
  HandleTable handles;
  std::size_t preparsed = 0;
  DWORD lastError = ERROR_SUCCESS;
};

// One for the process, reached without a call: every call of the stand-in
// goes through it.
extern State theState;
inline State& state() { return theState; }

inline OpenDevice* FindDevice(HANDLE handle) {
  return static_cast<OpenDevice*>(state().handles.Find(handle, Kind::kDevice));
}

inline Event* FindEvent(HANDLE handle) {
  return static_cast<Event*>(state().handles.Find(handle, Kind::kEvent));
}

template <typename Result>
Result Fail(DWORD error, Result result) {
  state().lastError = error;
  return result;
}

// A handle for a new object; null, and the error left, when none is free.
inline HANDLE Keep(Kind kind, std::unique_ptr<Object> object) {
  HANDLE handle = state().handles.Add(kind, std::move(object));
  if (!handle) state().lastError = ERROR_NO_SYSTEM_RESOURCES;
  return handle;
}

// Ends the device's pending read with this result.
void Complete(OpenDevice& device, DWORD error, DWORD bytes);

// Waits up to milliseconds for the host to have the pending read's report,
// and reads it: WAIT_OBJECT_0 once the read has ended, WAIT_TIMEOUT, or
// WAIT_IO_COMPLETION when an alertable wait ran an APC.
DWORD WaitForRead(OpenDevice& device, DWORD milliseconds, bool alertable);

}  // namespace standin

// What HidD_GetPreparsedData hands out: the device's report descriptor,
// for HidP_GetCaps to read.
struct HIDP_PREPARSED_DATA {
  std::vector<std::uint8_t> descriptor;
};
