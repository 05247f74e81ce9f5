// What the stand-in's calls share: the objects behind handles, the host
// chosen and the error that GetLastError reports.
#pragma once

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
  // is a wait for that read; null for none.
  HANDLE reader = nullptr;
};

struct InterfaceSet : Object {
  std::vector<HostInterface> interfaces;
};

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

// Ends the device's pending read with this result.
void Complete(OpenDevice& device, DWORD error, DWORD bytes);

}  // namespace standin
