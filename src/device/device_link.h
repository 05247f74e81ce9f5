// One open unit: its handle, its report lengths and the two report buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "deadline.h"
#include "platform_calls.h"
#include "unit_wire.h"

namespace portpoll {

// The shortest wait for an operation: a report that is there already may
// still take a moment to be handed over (Wine's HID reads end pending, and
// complete once its driver process has passed the report on).
constexpr DWORD kHandOverMs = 100;
// How much longer the reports already there are read once the limit has
// passed, as after a run held up (a stop, a debugger) while they came.
constexpr DWORD kLateReadsMs = 200;

class DeviceLink {
 public:
  DeviceLink() = default;
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;
  ~DeviceLink();

  // False when the unit cannot be opened or declares reports that cannot
  // carry a payload; the link then holds nothing.
  bool Open(const wchar_t* path);
  // Sends one command and waits for the report that echoes it, for up to
  // kReadTimeoutMs; once that has passed, the reports already there are
  // still read, for kLateReadsMs. An interrupt (an APC) cuts the wait
  // short. On failure the reply is left as it was and the link stays open.
  bool Exchange(const std::uint8_t (&command)[kPayloadSize],
                std::uint8_t (&reply)[kPayloadSize]);
  void Close();

 private:
  bool Await(OVERLAPPED& operation, BOOL started, platform::Deadline& limit, DWORD& bytes);

  HANDLE handle = nullptr;
  // Signalled when the operation in flight on handle ends.
  HANDLE event = nullptr;
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  HIDP_CAPS caps{};
  std::unique_ptr<std::uint8_t[]> outReport;
  std::unique_ptr<std::uint8_t[]> inReport;
};

}  // namespace portpoll
